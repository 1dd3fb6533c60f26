// Small resource fixtures for the display tests: a font, sprite banks and
// run-length bitmaps built in memory, and plain memory streams and
// allocators that need no runtime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/interfaces.h"

namespace fixtures {

// ---------------------------------------------------------------------------
// A memory stream over a copy of some bytes; counts its own references.
class TestStream final : public IStream {
 public:
  explicit TestStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  Status QueryInterface(const Guid& iid, void** out) override {
    const InterfaceEntry table[] = {{&IID_IUnknown, this}, {&IID_IStream, this}};
    return QueryTable(iid, table, out);
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  Status Read(void* buffer, uint32_t size, uint32_t* read) override {
    if (failReads_) return E_FAIL;
    size_t n = std::min<size_t>(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<uint32_t>(n);
    return n == size ? S_OK : S_FALSE;
  }
  Status Write(const void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  Status Seek(int64_t offset, uint32_t origin, uint64_t* position) override {
    int64_t base = origin == kSeekSet ? 0 : origin == kSeekCurrent ? int64_t(pos_)
                                                                   : int64_t(bytes_.size());
    pos_ = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, int64_t(bytes_.size())));
    if (position) *position = pos_;
    return S_OK;
  }
  Status SetSize(uint64_t) override { return E_NOTIMPL; }
  Status Stat(StreamStat* stat) override {
    stat->size = bytes_.size();
    return S_OK;
  }
  void FailReads() { failReads_ = true; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  uint32_t refs_ = 1;
  bool failReads_ = false;
};

// A stream with one reference that the caller releases.
inline TestStream* MakeStream(std::vector<uint8_t> bytes) {
  return new TestStream(std::move(bytes));
}

// A malloc-backed allocator that counts live blocks.
class TestMalloc final : public IMalloc {
 public:
  Status QueryInterface(const Guid& iid, void** out) override {
    const InterfaceEntry table[] = {{&IID_IUnknown, this}, {&IID_IMalloc, this}};
    return QueryTable(iid, table, out);
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  void* Alloc(uint32_t size) override {
    if (failAllocs > 0) {
      --failAllocs;
      return nullptr;
    }
    ++live;
    return std::malloc(size ? size : 1);
  }
  void* Realloc(void* block, uint32_t size) override { return std::realloc(block, size); }
  void Free(void* block) override {
    if (block) --live;
    std::free(block);
  }
  uint32_t GetSize(void*) override { return 0; }
  int32_t DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}

  uint32_t refs = 1;
  int live = 0;
  int failAllocs = 0;
};

inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// ---------------------------------------------------------------------------
// BFNT: header, 256 widths, glyph bits least significant bit first.
struct FontShape {
  uint8_t height = 12;
  uint8_t ascent = 9;
  uint8_t first = 32;
  uint8_t last = 127;
  uint8_t widths[256] = {};
  // Ink of glyph c at (column, row).
  std::function<bool(int c, int column, int row)> ink = [](int, int, int) { return false; };
};

inline std::vector<uint8_t> BuildFont(const FontShape& shape, int32_t bitCountAdjust = 0) {
  std::vector<bool> bits;
  for (int c = shape.first; c <= shape.last; ++c) {
    for (int row = 0; row < shape.height; ++row) {
      for (int col = 0; col < shape.widths[c]; ++col) bits.push_back(shape.ink(c, col, row));
    }
  }
  const uint32_t bitCount = static_cast<uint32_t>(int64_t(bits.size()) + bitCountAdjust);
  std::vector<uint8_t> out(8 + 256 + (bits.size() + 7) / 8, 0);
  out[0] = shape.height;
  out[1] = shape.ascent;
  out[2] = shape.first;
  out[3] = shape.last;
  Put32(out, 4, bitCount);
  std::memcpy(out.data() + 8, shape.widths, 256);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[264 + i / 8] |= uint8_t(1u << (i % 8));
  }
  return out;
}

// The test font: every printable glyph 6 wide except M and W (9), I (3)
// and the space (4); 'A' is a 5 x 7 letter with an empty sixth column,
// '#' a full block, '.' a single pixel on the baseline row; 'a' (10 wide)
// and 'b' (1 wide) are full blocks too, for widths of 100 and 101. Other
// glyphs have no ink.
inline FontShape TestFontShape() {
  FontShape shape;
  for (int c = 32; c <= 127; ++c) shape.widths[c] = 6;
  shape.widths[int('M')] = 9;
  shape.widths[int('W')] = 9;
  shape.widths[int('I')] = 3;
  shape.widths[int(' ')] = 4;
  shape.widths[int('a')] = 10;
  shape.widths[int('b')] = 1;
  shape.ink = [](int c, int col, int row) {
    if (c == 'A') {
      static const char* kA[12] = {"      ", "      ", "  #   ", " # #  ", "#   # ", "#   # ",
                                   "##### ", "#   # ", "#   # ", "      ", "      ", "      "};
      return kA[row][col] == '#';
    }
    if (c == '#' || c == 'a' || c == 'b') return true;
    if (c == '.') return col == 1 && row == 8;
    return false;
  };
  return shape;
}

// ---------------------------------------------------------------------------
// Sprite bank: `count` sprites of size x size, pixel (c, r) of sprite i given
// by `pixel`.
inline std::vector<uint8_t> BuildBank(int count, int size,
                                      const std::function<uint8_t(int, int, int)>& pixel) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) out.push_back(pixel(i, c, r));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Run-length 4-bit bitmaps. `rows` are colour indices, top row first.
struct DibColourSpec {
  uint8_t red, green, blue;
};

// Encoded runs of equal indices per row, bottom row first, end-of-line after
// each row and end-of-bitmap at the end.
inline std::vector<uint8_t> EncodeRle4(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  for (size_t r = rows.size(); r-- > 0;) {
    const auto& row = rows[r];
    size_t i = 0;
    while (i < row.size()) {
      size_t n = 1;
      while (i + n < row.size() && row[i + n] == row[i] && n < 255) ++n;
      out.push_back(uint8_t(n));
      out.push_back(uint8_t(row[i] << 4 | row[i]));
      i += n;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

inline std::vector<uint8_t> BuildDib(int32_t width, int32_t height,
                                     const std::vector<DibColourSpec>& colours,
                                     const std::vector<uint8_t>& pixelData,
                                     uint32_t coloursUsed = 16) {
  std::vector<uint8_t> out(40, 0);
  Put32(out, 0, 40);
  Put32(out, 4, uint32_t(width));
  Put32(out, 8, uint32_t(height));
  out[12] = 1;   // planes
  out[14] = 4;   // bits per pixel
  Put32(out, 16, 2);  // 4-bit run-length
  Put32(out, 20, uint32_t(pixelData.size()));
  Put32(out, 32, coloursUsed);
  const size_t entries = coloursUsed ? coloursUsed : 16;
  for (size_t i = 0; i < entries; ++i) {
    DibColourSpec c = i < colours.size() ? colours[i] : DibColourSpec{0, 0, 0};
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }
  out.insert(out.end(), pixelData.begin(), pixelData.end());
  return out;
}

inline std::vector<uint8_t> BuildDibFromRows(const std::vector<std::vector<uint8_t>>& rows,
                                             const std::vector<DibColourSpec>& colours) {
  return BuildDib(int32_t(rows.at(0).size()), int32_t(rows.size()), colours, EncodeRle4(rows));
}

}  // namespace fixtures
