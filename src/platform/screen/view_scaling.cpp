/*
 * Integer geometry for the stretched view, with no floating point anywhere. FitAspect places the
 * scaled screen in the window. The three mappers convert in either direction: WindowToScreen
 * floors, and ScreenRectToWindow rounds its edges up, so each window pixel maps to exactly one
 * screen pixel.
 */
#include "platform/screen/view_scaling.h"

#include <algorithm>

namespace platform {

namespace {
// Floor division for possibly negative numerators.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates toward zero, so an inexact quotient with mixed signs is one too high. For
  // example, -7 / 2 gives -3, which is corrected here to -4.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
// Ceiling through negation: CeilDiv(7, 2) is -FloorDiv(-7, 2), which is 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
}  // namespace

Viewport FitAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                   int32_t targetHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
  Viewport v;
  // Compare the aspects in integers: target is wider than source when
  // tw * sh > th * sw.
  int64_t wide = int64_t{targetWidth} * sourceHeight;
  int64_t tall = int64_t{targetHeight} * sourceWidth;
  // For a 640 x 480 source in a 1920 x 1080 target, wide is 921600 and tall is 691200. The height
  // is then 1080, the width 691200 / 480 = 1440, and x = 240.
  if (wide >= tall) {
    v.height = targetHeight;
    v.width = static_cast<int32_t>(tall / sourceHeight);
  } else {
    v.width = targetWidth;
    v.height = static_cast<int32_t>(wide / sourceWidth);
  }
  // At least one pixel each way, however extreme the aspect.
  v.width = std::max(v.width, 1);
  v.height = std::max(v.height, 1);
  v.x = (targetWidth - v.width) / 2;
  v.y = (targetHeight - v.height) / 2;
  return v;
}

Point WindowToScreen(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                     int32_t windowX, int32_t windowY) {
  if (view.width <= 0 || view.height <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
  // Flooring makes points in the left or top bar negative, and the clamp then pins them to 0. With
  // view x 240, width 1440 and screen width 640, window x 100 gives -63, clamped to 0.
  int64_t x = FloorDiv(int64_t{windowX - view.x} * screenWidth, view.width);
  int64_t y = FloorDiv(int64_t{windowY - view.y} * screenHeight, view.height);
  return {static_cast<int32_t>(std::clamp<int64_t>(x, 0, screenWidth - 1)),
          static_cast<int32_t>(std::clamp<int64_t>(y, 0, screenHeight - 1))};
}

Point ScreenToWindow(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                     int32_t screenX, int32_t screenY) {
  if (screenWidth <= 0 || screenHeight <= 0) return {view.x, view.y};
  // The pixel's centre, rounded half down so that at scale 1 it stays on
  // the pixel itself.
  int64_t x = view.x + (int64_t{2 * screenX + 1} * view.width + screenWidth - 1) /
                           (2 * int64_t{screenWidth});
  int64_t y = view.y + (int64_t{2 * screenY + 1} * view.height + screenHeight - 1) /
                           (2 * int64_t{screenHeight});
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

Rect ScreenRectToWindow(const Viewport& view, int32_t screenWidth, int32_t screenHeight,
                        const Rect& screen) {
  if (screenWidth <= 0 || screenHeight <= 0) return {};
  // The first window pixel at or after a screen pixel's left (top) edge.
  auto edge = [](int32_t origin, int32_t at, int32_t size, int32_t screenSize) {
    // With view x 240, width 1440 and screen width 640, a left edge of 1 becomes 240 + ceil(2.25)
    // = 243. WindowToScreen maps 243 back to 1 and 242 to 0, so right and bottom stay exclusive.
    return static_cast<int32_t>(origin + CeilDiv(int64_t{at} * size, screenSize));
  };
  return {edge(view.x, screen.left, view.width, screenWidth),
          edge(view.y, screen.top, view.height, screenHeight),
          edge(view.x, screen.right, view.width, screenWidth),
          edge(view.y, screen.bottom, view.height, screenHeight)};
}

}  // namespace platform
