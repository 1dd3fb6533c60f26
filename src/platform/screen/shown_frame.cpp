#include "platform/screen/shown_frame.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/port/screenshot.h"
#include "platform/screen/screen_shared.h"

namespace platform {

void SaveShownFrame(const ScreenState& screen, Point windowOrigin,
                    const std::string& screenshotDir) {
  std::vector<uint8_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  Point origin = screen.frameOriginKnown ? screen.frameOrigin : windowOrigin;
  CopyFrame(screen.pixels.empty() ? nullptr : screen.pixels.data(), screen.width, screen.height,
            origin, frame.data());
  std::vector<uint8_t> rgb = SlotsToRgb(frame, screen.palette ? screen.palette->Entries() : nullptr);
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::string error;
  if (SaveScreenshot(ScreenshotFolder(screenshotDir), local, kFrameWidth, kFrameHeight, rgb.data(),
                     &error)
          .empty())
    std::fprintf(stderr, "zentrova: screenshot not saved: %s\n", error.c_str());
}

}  // namespace platform
