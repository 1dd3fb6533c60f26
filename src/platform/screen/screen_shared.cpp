/*
 * Maps 8-bit hardware slots to colours and turns the virtual screen into the fixed-size RGB frame
 * a screenshot keeps. CopyFrame cuts the frame out of the screen and fills what lies off it with
 * black. SlotsToRgb then colours each byte through SlotColour.
 */
#include "platform/screen/screen_shared.h"

#include <cstring>

namespace platform {

PaletteEntry SlotColour(const PaletteEntry* entries, int32_t slot) {
  static constexpr uint8_t kLow[10][3] = {
      {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
      {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
      {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0}};
  static constexpr uint8_t kHigh[10][3] = {
      {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4}, {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00},
      {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF},
      {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
  // Masking wraps any slot into 0..255: 256 reads as slot 0, and -1 as slot 255.
  slot &= 0xFF;
  const uint8_t* fixed = slot < 10 ? kLow[slot] : slot >= 246 ? kHigh[slot - 246] : nullptr;
  if (fixed) return PaletteEntry{fixed[0], fixed[1], fixed[2], 0};
  if (!entries) return PaletteEntry{};
  // Slots 10..245 map to entries 0..235, so slot 10 reads entries[0] and slot 245 reads
  // entries[235].
  PaletteEntry e = entries[slot - 10];
  e.flags = 0;
  return e;
}

void CopyFrame(const uint8_t* screen, int32_t width, int32_t height, Point origin,
               uint8_t* frame) {
  // The frame's columns [from, to) that lie on the screen, found once; the
  // rest of each row is black.
  const int64_t originX = origin.x;
  // The bounds are in 64 bits so width minus origin cannot overflow. With width 600 and origin.x
  // 0, from is 0 and to is 600, so columns 600..639 of each row stay black.
  const int64_t from = std::clamp<int64_t>(-originX, 0, kFrameWidth);
  // Clamping to at least from keeps to - from non-negative when the screen lies wholly left of the
  // frame.
  const int64_t to = std::clamp<int64_t>(int64_t(width) - originX, from, kFrameWidth);
  for (int32_t y = 0; y < kFrameHeight; ++y) {
    uint8_t* row = frame + static_cast<size_t>(y) * kFrameWidth;
    const int64_t sy = int64_t(origin.y) + y;
    if (!screen || sy < 0 || sy >= height || from == to) {
      std::memset(row, 0, kFrameWidth);
      continue;
    }
    std::memset(row, 0, static_cast<size_t>(from));
    std::memcpy(row + from, screen + static_cast<size_t>(sy) * width + (originX + from),
                static_cast<size_t>(to - from));
    std::memset(row + to, 0, static_cast<size_t>(kFrameWidth - to));
  }
}

std::vector<uint8_t> SlotsToRgb(const std::vector<uint8_t>& values, const PaletteEntry* entries) {
  PaletteEntry slots[256];
  // The 256 slot colours are found once, so each pixel costs only a table lookup. A uint8_t value
  // can never index past the table.
  for (int i = 0; i < 256; ++i) slots[i] = SlotColour(entries, i);
  std::vector<uint8_t> rgb(values.size() * 3);
  for (size_t i = 0; i < values.size(); ++i) {
    rgb[i * 3] = slots[values[i]].red;
    rgb[i * 3 + 1] = slots[values[i]].green;
    rgb[i * 3 + 2] = slots[values[i]].blue;
  }
  return rgb;
}

}  // namespace platform
