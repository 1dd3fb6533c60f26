/*
 * Saves the screenshot frame: cut out of the virtual screen, coloured through the attached
 * palette, and written to the screenshot folder.
 */
#include "platform/screen/shown_frame.h"

#include <cstdio>
#include <vector>

#include "platform/port/files.h"
#include "platform/port/screenshot.h"
#include "platform/screen/screen_shared.h"

namespace platform {

void SaveShownFrame(const ScreenState& screen, Point windowOrigin,
                    const std::string& screenshotDir) {
  std::vector<uint8_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  // The last known frame origin wins, because the window layer may have centred the frame inside a
  // larger client area.
  Point origin = screen.frameOriginKnown ? screen.frameOrigin : windowOrigin;
  CopyFrame(screen.pixels.empty() ? nullptr : screen.pixels.data(), screen.width, screen.height,
            origin, frame.data());
  std::vector<uint8_t> rgb = SlotsToRgb(frame, screen.palette ? screen.palette->Entries() : nullptr);
  std::string error;
  // An empty result means the shot was not written. The game then goes on, with only the error on
  // stderr.
  if (SaveScreenshot(ScreenshotFolder(screenshotDir), LocalNow(), kFrameWidth, kFrameHeight,
                     rgb.data(), &error)
          .empty())
    std::fprintf(stderr, "zentrova: screenshot not saved: %s\n", error.c_str());
}

}  // namespace platform
