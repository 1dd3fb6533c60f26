// The screenshot key: the 640 x 480 frame as the game drew it, palette
// applied, before any scaling and without the dialogs drawn over it.
#include <cstdio>
#include <ctime>

#include "platform/screen/screen_shared.h"
#include "platform/port/screenshot.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {

void SdlPlatform::TakeScreenshot() {
  WindowRecord* main = Main();
  if (!main) return;  // nothing shown yet
  std::vector<uint8_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  Point origin = screen_->frameOriginKnown ? screen_->frameOrigin
                                           : Point{main->rect.left, main->rect.top};
  CopyFrame(screen_->pixels.empty() ? nullptr : screen_->pixels.data(), screen_->width,
            screen_->height, origin, frame.data());
  std::vector<uint8_t> rgb =
      SlotsToRgb(frame, screen_->palette ? screen_->palette->Entries() : nullptr);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string error;
  // A shot that cannot be written must not stop the game: one line, and on.
  if (SaveScreenshot(ScreenshotFolder(options_.port.screenshotDir), local, kFrameWidth,
                     kFrameHeight, rgb.data(), &error)
          .empty())
    std::fprintf(stderr, "zentrova: screenshot not saved: %s\n", error.c_str());
}

}  // namespace platform::sdl
