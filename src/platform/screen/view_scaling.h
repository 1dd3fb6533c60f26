// Geometry of the stretched mode: the virtual screen scaled to fill the
// window with its aspect kept, and points mapped both ways.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

struct Viewport {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The largest rectangle of the source's aspect that fits the target, centred
// (black bars on the remaining sides).
Viewport FitAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                   int32_t targetHeight);

// A window point to the virtual screen pixel under it, clamped to the screen:
// the bars belong to no pixel, and the game never sees a point off its screen.
Point WindowToScreen(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                     int32_t windowX, int32_t windowY);

// The window point at the centre of a virtual screen pixel.
Point ScreenToWindow(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                     int32_t screenX, int32_t screenY);

// The window pixels whose screen pixel (as WindowToScreen finds it) lies in
// a rectangle of the virtual screen.
Rect ScreenRectToWindow(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                        const Rect& screen);

}  // namespace platform
