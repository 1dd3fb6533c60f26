/*
 * Converts template dialog units to pixels and centres a dialog's frame, caption included, in its
 * window.
 */
#include "platform/dialogs/dialog_layout.h"

#include <algorithm>

namespace platform {

PixelBox UnitsToPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Example: a 200 by 100 unit dialog becomes 300 by 162.5 px.
  return {x * 1.5f, y * 1.625f, width * 1.5f, height * 1.625f};
}

PixelBox PlaceDialog(const DialogTemplate& dialog, float captionHeight, float windowWidth,
                     float windowHeight) {
  PixelBox client = UnitsToPixels(0, 0, dialog.width, dialog.height);
  PixelBox box{0, 0, client.width, client.height + captionHeight};
  // With an 800 px wide window that 300 px frame lands at x 250; a frame wider than the window
  // sticks to 0.
  box.x = std::max(0.0f, (windowWidth - box.width) / 2);
  box.y = std::max(0.0f, (windowHeight - box.height) / 2);
  return box;
}

}  // namespace platform
