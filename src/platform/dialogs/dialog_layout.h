// Where dialog controls go on screen: template positions are dialog units,
// 1 unit being 1.5 px across and 1.625 px down; a dialog is centred in the
// window it belongs to.
#pragma once

#include "platform/platform.h"

namespace platform {

struct PixelBox {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelBox&) const = default;
};

PixelBox UnitsToPixels(int32_t x, int32_t y, int32_t width, int32_t height);

// The dialog's frame (client area plus its caption bar of captionHeight px)
// centred in a window of the given size, kept on the window where it does
// not fit so that the caption stays reachable.
PixelBox PlaceDialog(const DialogTemplate& dialog, float captionHeight, float windowWidth,
                     float windowHeight);

}  // namespace platform
