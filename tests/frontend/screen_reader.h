// Tells the attract screens apart in a shot, as a player would: both have
// the menu bar; the title screen has the twenty Hall of Fame rows in the
// colours of the ramp, the instructions a purple first heading.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "support/e2e.h"

namespace screens {

enum class Shown { Title, Instructions, Other, Missing };

// The RGB a frame value shows as.
using Palette = std::function<platform::PaletteEntry(int slot)>;

inline int CountColour(const e2e::Image& image, const platform::PaletteEntry& c, int left,
                       int right, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* p = image.At(x, y);
      n += p[0] == c.red && p[1] == c.green && p[2] == c.blue;
    }
  }
  return n;
}

inline Shown Read(const e2e::Image& image, const Palette& palette) {
  if (!image.ok()) return Shown::Missing;
  // The light top edges of the four menu buttons.
  if (CountColour(image, palette(97), 0, 640, 459, 460) < 4 * 140) return Shown::Other;
  bool hallOfFame = true;
  for (int r = 0; r < 20 && hallOfFame; ++r) {
    const int y = 210 + 11 * r;
    hallOfFame = CountColour(image, palette(76 + r), 0, 640, y - 8, y) >= 20;
  }
  if (hallOfFame) return Shown::Title;
  if (CountColour(image, palette(67), 0, 640, 0, 13) >= 30) return Shown::Instructions;
  return Shown::Other;
}

// Whether Hall of Fame row r (0-based) is outlined: a vertical stroke of
// its colour as tall as the row's text, left of the table.
inline bool RowOutlined(const e2e::Image& image, const Palette& palette, int r) {
  const int y = 210 + 11 * r;
  const platform::PaletteEntry c = palette(76 + r);
  for (int x = 0; x < 320; ++x) {
    if (CountColour(image, c, x, x + 1, y - 10, y + 3) == 13) return true;
  }
  return false;
}

}  // namespace screens
