// PrintScreen / F12: the frame as shown, into the screenshot folder.
#include "platform/screen/shown_frame.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {

void SdlPlatform::TakeScreenshot() {
  WindowRecord* main = Main();
  if (!main) return;  // nothing shown yet
  SaveShownFrame(*screen_, Point{main->rect.left, main->rect.top}, options_.port.screenshotDir);
}

}  // namespace platform::sdl
