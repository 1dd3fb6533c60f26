// The program's bitmap font: glyph bits expanded to one byte per pixel at
// load time, so drawing a character is a byte test per pixel.
#pragma once

#include <cstdint>

#include "runtime/interfaces.h"

struct Glyph {
  uint8_t width = 0;          // advance in pixels
  uint8_t byteSize = 0;       // width x height modulo 256
  const uint8_t* pixels = nullptr;  // width x height bytes, 0xFF ink; null: no picture
};

struct BitmapFont {
  IMalloc* allocator = nullptr;  // held with a reference
  Glyph glyphs[256];
  uint8_t height = 0;
  uint8_t ascent = 0;
  uint8_t colour = 255;
  uint8_t* pixelStore = nullptr;
  uint32_t pixelStoreSize = 0;
};

// An empty font (all widths 0) that keeps a reference to `allocator`; null
// when memory ran out.
BitmapFont* CreateBitmapFont(IMalloc* allocator);
// Frees the pixel store, releases the allocator and frees the font.
void DestroyBitmapFont(BitmapFont* font);

// Reads a BFNT stream (height, ascent, first, last, bit count, 256 widths,
// glyph bits) into `font`. A failing read or allocation ends the load,
// leaving what was set so far. A glyph whose bits do not lie inside the
// stream's bit count, or that lies outside first..last, gets no picture.
void LoadBitmapFont(BitmapFont* font, IStream* stream);
