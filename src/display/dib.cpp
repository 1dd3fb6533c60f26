#include "display/dib.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 4;
constexpr uint32_t kCompressionRle4 = 2;
// Far beyond any picture of a 640 x 480 game; keeps a damaged header from
// asking for gigabytes.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the pixel data starts and how long it is, after the header checks.
struct Layout {
  size_t pixelOffset = 0;
  size_t pixelSize = 0;
};

bool CheckHeader(const uint8_t* data, size_t size, DibImage* out, Layout* layout) {
  if (!data || size < kInfoHeaderSize) return false;
  if (Read32(data) != kInfoHeaderSize) return false;
  const int32_t width = static_cast<int32_t>(Read32(data + 4));
  const int32_t height = static_cast<int32_t>(Read32(data + 8));
  const uint16_t planes = Read16(data + 12);
  const uint16_t bits = Read16(data + 14);
  const uint32_t compression = Read32(data + 16);
  const uint32_t imageSize = Read32(data + 20);
  const uint32_t coloursUsed = Read32(data + 32);
  const uint32_t coloursImportant = Read32(data + 36);
  // Run-length pictures are always stored bottom-up: a negative height is
  // not allowed for them.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (int64_t(width) * height > kMaxPixels) return false;
  if (planes != 1 || bits != kBitsPerPixel || compression != kCompressionRle4) return false;
  if (coloursUsed > 16) return false;
  const uint32_t colourCount = coloursUsed == 0 ? 16 : coloursUsed;
  if (coloursImportant > colourCount) return false;
  const size_t tableEnd = kInfoHeaderSize + size_t(colourCount) * 4;
  if (imageSize == 0 || tableEnd > size || imageSize > size - tableEnd) return false;

  out->width = width;
  out->height = height;
  out->colourCount = static_cast<int32_t>(colourCount);
  for (uint32_t i = 0; i < 16; ++i) out->colours[i] = DibColour{};
  for (uint32_t i = 0; i < colourCount; ++i) {
    const uint8_t* q = data + kInfoHeaderSize + i * 4;
    out->colours[i] = DibColour{q[2], q[1], q[0]};
  }
  layout->pixelOffset = tableEnd;
  layout->pixelSize = imageSize;
  return true;
}

}  // namespace

bool ReadDibHeader(const uint8_t* data, size_t size, DibImage* out) {
  Layout layout;
  return CheckHeader(data, size, out, &layout);
}

bool DecodeDib(const uint8_t* data, size_t size, DibImage* out) {
  Layout layout;
  if (!CheckHeader(data, size, out, &layout)) return false;
  const int32_t width = out->width;
  const int32_t height = out->height;
  const int32_t colours = out->colourCount;
  out->pixels.assign(size_t(width) * size_t(height), 0);

  const uint8_t* p = data + layout.pixelOffset;
  const uint8_t* end = p + layout.pixelSize;
  int32_t x = 0;
  int32_t y = 0;  // counted from the bottom row
  // Writes `count` pixels from the nibble source `nibble(i)` at (x, y).
  auto put = [&](int32_t count, auto nibble) {
    if (y >= height || count > width - x) return false;
    uint8_t* row = out->pixels.data() + size_t(height - 1 - y) * size_t(width);
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t index = nibble(i);
      if (index >= colours) return false;
      row[x + i] = index;
    }
    x += count;
    return true;
  };

  while (true) {
    if (end - p < 2) return false;  // ran out before the end-of-bitmap code
    const uint8_t first = p[0];
    const uint8_t second = p[1];
    p += 2;
    if (first > 0) {
      // Encoded run: the two nibbles of `second` alternate, high one first.
      if (!put(first, [&](int32_t i) { return uint8_t(i % 2 == 0 ? second >> 4 : second & 15); }))
        return false;
      continue;
    }
    switch (second) {
      case 0:  // end of line
        x = 0;
        ++y;
        if (y > height) return false;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // jump right and up
        if (end - p < 2) return false;
        const int32_t dx = p[0];
        const int32_t dy = p[1];
        p += 2;
        if (dx > width - x || dy > height - y) return false;
        x += dx;
        y += dy;
        break;
      }
      default: {  // absolute run of `second` pixels, padded to 16 bits
        const int32_t count = second;
        size_t bytes = (size_t(count) + 1) / 2;
        const size_t padded = bytes + (bytes & 1);
        if (size_t(end - p) < padded) return false;
        const uint8_t* src = p;
        if (!put(count, [&](int32_t i) {
              const uint8_t b = src[i / 2];
              return uint8_t(i % 2 == 0 ? b >> 4 : b & 15);
            }))
          return false;
        p += padded;
        break;
      }
    }
  }
}
