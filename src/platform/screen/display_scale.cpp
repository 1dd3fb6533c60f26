/*
 * Turns a monitor size and an optional requested scale into one integer scale, and lays a centred
 * virtual desktop over the monitor; PickScale caps EffectiveScale, and VirtualLength gives
 * DesktopMap its offsets.
 */
#include "platform/screen/display_scale.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int32_t kFrameWidth = 640, kFrameHeight = 480;

int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  // Rounds toward negative infinity, unlike /: FloorDiv(-1, 3) has q = 0 and a nonzero remainder
  // of the other sign, so it gives -1.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int32_t PickScale(int32_t monitorWidth, int32_t monitorHeight) {
  int32_t n = std::min(monitorWidth / kFrameWidth, monitorHeight / kFrameHeight);
  return std::clamp(n, 1, kMaxScale);
}

int32_t EffectiveScale(int32_t requested, int32_t monitorWidth, int32_t monitorHeight) {
  if (requested <= 0) return PickScale(monitorWidth, monitorHeight);
  return std::min(std::clamp(requested, 1, kMaxScale), PickScale(monitorWidth, monitorHeight));
}

int32_t VirtualLength(int32_t realLength, int32_t n) {
  return n > 0 ? std::max(realLength / n, 1) : realLength;
}

Point ScaleMap::ToVirtual(int32_t realX, int32_t realY) const {
  return {FloorDiv(realX - offsetX, n), FloorDiv(realY - offsetY, n)};
}

Point ScaleMap::ToReal(Point v) const {
  return {offsetX + v.x * n + n / 2, offsetY + v.y * n + n / 2};
}

Rect ScaleMap::ToReal(const Rect& r) const {
  return {offsetX + r.left * n, offsetY + r.top * n, offsetX + r.right * n,
          offsetY + r.bottom * n};
}

ScaleMap DesktopMap(int32_t monitorWidth, int32_t monitorHeight, int32_t n) {
  n = std::max(n, 1);
  // Width 1930 at n = 4: 482 virtual pixels cover 1928 real ones, so offsetX = (1930 - 1928) / 2 =
  // 1.
  return {n, (monitorWidth - VirtualLength(monitorWidth, n) * n) / 2,
          (monitorHeight - VirtualLength(monitorHeight, n) * n) / 2};
}

}  // namespace platform
