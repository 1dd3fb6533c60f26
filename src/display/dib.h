// Packed device-independent bitmaps as the BITMAP resources hold them: a
// 40-byte info header, a colour table of blue, green, red, reserved, then
// 4-bit run-length compressed pixels with the bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DibColour {
  uint8_t red = 0, green = 0, blue = 0;
};

struct DibImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t colourCount = 0;  // entries of the colour table (1 to 16)
  DibColour colours[16];
  std::vector<uint8_t> pixels;  // colour-table indices, top row first
};

// Reads and checks the header and colour table only. False when any field
// is out of range or the data is too short for what the header announces.
bool ReadDibHeader(const uint8_t* data, size_t size, DibImage* out);

// Header and pixels. False (and `out` unusable) for a damaged bitmap: a bad
// header, a run or a jump that leaves the picture, a colour index beyond
// the table, or data that ends before the end-of-bitmap code.
bool DecodeDib(const uint8_t* data, size_t size, DibImage* out);
