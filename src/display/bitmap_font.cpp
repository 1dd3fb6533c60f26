/*
 * Builds and frees the bitmap font in memory taken from a reference-counted allocator, and fills
 * it from a stream. Creation takes one allocator reference, and destruction gives it back after
 * freeing the pixel store and the font block. Loading reads an 8-byte header and 256 widths. It
 * then unpacks the stream's glyph bits into a store of one byte per pixel and points each glyph in
 * first..last at its own slice of that store.
 */
#include "display/bitmap_font.h"

#include <new>

namespace {

// No glyph can hold more than 255 pixels, so no valid font has more bits.
constexpr uint32_t kMaxBits = 256u * 255u;

bool ReadExactly(IStream* stream, void* buffer, uint32_t size) {
  uint32_t read = 0;
  Status s = stream->Read(buffer, size, &read);
  return Succeeded(s) && read == size;
}

}  // namespace

BitmapFont* CreateBitmapFont(IMalloc* allocator) {
  void* block = allocator->Alloc(sizeof(BitmapFont));
  if (!block) return nullptr;
  BitmapFont* font = new (block) BitmapFont();
  font->allocator = allocator;
  allocator->AddRef();
  return font;
}

void DestroyBitmapFont(BitmapFont* font) {
  if (!font) return;
  IMalloc* allocator = font->allocator;
  if (font->pixelStore) allocator->Free(font->pixelStore);
  font->~BitmapFont();
  allocator->Free(font);
  allocator->Release();
}

void LoadBitmapFont(BitmapFont* font, IStream* stream) {
  uint8_t header[8];
  if (!ReadExactly(stream, header, sizeof header)) return;
  font->height = header[0];
  font->ascent = header[1];
  const uint32_t first = header[2];
  const uint32_t last = header[3];
  // The bit count is little-endian: bytes 4 to 7 weigh 1, 256, 65536 and 16777216.
  const uint32_t bitCount = uint32_t(header[4]) | uint32_t(header[5]) << 8 |
                            uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;

  uint8_t widths[256];
  if (!ReadExactly(stream, widths, sizeof widths)) return;
  for (int c = 0; c < 256; ++c) {
    font->glyphs[c].width = widths[c];
    font->glyphs[c].byteSize = static_cast<uint8_t>(widths[c] * font->height);
    font->glyphs[c].pixels = nullptr;
  }

  // The widths are already set at this point, so a font whose bits are absent or too many still
  // measures text but draws no glyph.
  if (bitCount == 0 || bitCount > kMaxBits) return;
  IMalloc* allocator = font->allocator;
  const uint32_t byteCount = (bitCount + 7) / 8;
  auto* bits = static_cast<uint8_t*>(allocator->Alloc(byteCount));
  if (!bits) return;
  if (!ReadExactly(stream, bits, byteCount)) {
    allocator->Free(bits);
    return;
  }
  auto* store = static_cast<uint8_t*>(allocator->Alloc(bitCount));
  if (!store) {
    allocator->Free(bits);
    return;
  }
  for (uint32_t i = 0; i < bitCount; ++i) {
    // Bits are taken least significant first, so bit 3 of byte 1 becomes store[11].
    store[i] = (bits[i / 8] >> (i % 8)) & 1 ? 0xFF : 0x00;
  }
  // The old store is swapped out only after unpacking succeeded, and every glyph pointer was
  // nulled above, so nothing still points into the store being freed.
  if (font->pixelStore) allocator->Free(font->pixelStore);
  font->pixelStore = store;
  font->pixelStoreSize = bitCount;

  // Each glyph takes the next width x height pixels; one that would run past
  // the store (a bit count smaller than the glyphs need) gets no picture.
  uint32_t position = 0;
  for (uint32_t c = first; c <= last && c < 256; ++c) {
    const uint32_t size = uint32_t(font->glyphs[c].width) * font->height;
    // Example: with height 12, width 8 gives 96 pixels and gets a picture, while width 30 gives
    // 360, which is 256 or more and gets none. In both cases position still moves past the glyph.
    if (size > 0 && size < 256 && position + size <= bitCount) {
      font->glyphs[c].pixels = store + position;
    }
    position += size;
  }
  allocator->Free(bits);
}
