// ICanvas: pixels, lines, boxes, text in the bitmap font and bitmaps, each
// under its own back-buffer lock and clipped to the back buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "display/dib.h"
#include "display/display_device.h"
#include "runtime/resources.h"

namespace {

// Resource id of the BFNT stream that SelectFont loads.
constexpr uint16_t kFontId = 1000;

// Writes one pixel when it lies inside the frame.
inline void Plot(uint8_t* bits, int32_t pitch, const Rect& frame, int64_t x, int64_t y,
                 uint8_t colour) {
  // The coordinates are int64, so callers can step far outside the frame without overflowing
  // before this test.
  if (x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom) {
    bits[size_t(y) * size_t(pitch) + size_t(x)] = colour;
  }
}

// The frame value showing the colour closest to (r, g, b) by squared
// distance: black 0, the CLUT colours at 10 upwards, white 255.
uint8_t NearestFrameValue(const Runtime* rt, const DibColour& c) {
  auto distance = [&c](int32_t r, int32_t g, int32_t b) {
    const int32_t dr = r - c.red, dg = g - c.green, db = b - c.blue;
    return dr * dr + dg * dg + db * db;
  };
  uint8_t best = 0;
  int32_t bestDistance = distance(0, 0, 0);
  // With no runtime the count is 0 and lastSlot becomes 7, so the loop never reads paletteEntries.
  const int32_t colourCount = rt ? rt->paletteCount : 0;
  // Slots 10 to colourCount + 7 read entries 0 to colourCount - 3, and 245 caps the top slot. For
  // example, 20 colours scan slots 10 to 27, which are entries 0 to 17.
  const int32_t lastSlot = std::min(colourCount + 7, 245);
  for (int32_t slot = 10; slot <= lastSlot; ++slot) {
    const platform::PaletteEntry& e = rt->paletteEntries[slot - 10];
    const int32_t dist = distance(e.red, e.green, e.blue);
    if (dist < bestDistance) {
      best = static_cast<uint8_t>(slot);
      bestDistance = dist;
    }
  }
  // White is chosen only when it is strictly closer, so a tie keeps black or the earlier palette
  // slot.
  if (distance(255, 255, 255) < bestDistance) best = 255;
  return best;
}

bool LoadBitmapResource(int32_t id, const uint8_t** data, uint32_t* size) {
  // Ids outside 0..65535 fail here instead of wrapping when narrowed to uint16_t.
  if (id < 0 || id > 0xFFFF) return false;
  return Succeeded(FindResourceData("BITMAP", static_cast<uint16_t>(id), data, size));
}

}  // namespace

Status DisplayCanvas::PutPixel(int32_t x, int32_t y, uint8_t colour) {
  DisplayDevice* d = object_;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  // Plot does the clipping, so an off-frame pixel still locks and unlocks the buffer, and the call
  // returns Unlock's status.
  Plot(bits, pitch, d->Frame(), x, y, colour);
  return d->frameBuffer.Unlock();
}

Status DisplayDevice::DrawLineLocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     uint8_t colour) {
  // The caller holds the lock; the pointer and pitch are those it captured.
  uint8_t* bits = lockedBits;
  const int32_t pitch = lockedPitch;
  const Rect frame = Frame();
  if (x1 == x2) {
    // A vertical line covers rows y1 up to but not including y2, clipped to the frame. When y1 >=
    // y2 nothing is drawn.
    const int32_t from = std::max(y1, frame.top), to = std::min(y2, frame.bottom);
    if (x1 >= frame.left && x1 < frame.right) {
      for (int32_t y = from; y < to; ++y) bits[size_t(y) * pitch + x1] = colour;
    }
    return S_OK;
  }
  if (y1 == y2) {
    // A horizontal line covers columns x1 up to but not including x2, clipped to the frame, and
    // fills them with one memset.
    const int32_t from = std::max(x1, frame.left), to = std::min(x2, frame.right);
    if (y1 >= frame.top && y1 < frame.bottom && from < to) {
      std::memset(bits + size_t(y1) * pitch + from, colour, size_t(to - from));
    }
    return S_OK;
  }
  // Sloped: step along the longer axis, the other coordinate rounded to the
  // nearest pixel (halves away from the start); the end point is left out.
  // Only the steps whose long-axis coordinate lies in the frame are walked.
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const int64_t steps = xMajor ? adx : ady;
  const int64_t minor = xMajor ? ady : adx;
  const int64_t start = xMajor ? x1 : y1;
  const int64_t dir = xMajor ? sx : sy;
  const int64_t lo = xMajor ? frame.left : frame.top;
  const int64_t hi = xMajor ? frame.right : frame.bottom;
  // Steps i with lo <= start + dir * i < hi.
  int64_t first = 0, last = steps;
  if (dir > 0) {
    first = std::max<int64_t>(first, lo - start);
    last = std::min<int64_t>(last, hi - start);
  } else {
    // Going left, x = start - i lies in [lo, hi) when i is in (start - hi, start - lo]. Example:
    // start 20 with frame 0..10 gives i 11 to 20, which is x 9 down to 0.
    first = std::max<int64_t>(first, start - hi + 1);
    last = std::min<int64_t>(last, start - lo + 1);
  }
  for (int64_t i = first; i < last; ++i) {
    // offset is i * minor / steps rounded half up. Example: steps 4, minor 1 and i 2 give (4 + 4)
    // / 8 = 1. The 128-bit product keeps 2 * i * minor from overflowing for coordinates near the
    // int32 limits.
    const __int128 num = __int128(2) * i * minor + steps;
    const int64_t offset = static_cast<int64_t>(num / (2 * steps));
    if (xMajor) {
      Plot(bits, pitch, frame, x1 + sx * i, y1 + sy * offset, colour);
    } else {
      Plot(bits, pitch, frame, x1 + sx * offset, y1 + sy * i, colour);
    }
  }
  return S_OK;
}

Status DisplayCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  DisplayDevice* d = object_;
  // No pointer is asked for here: DrawLineLocked reads the lockedBits and lockedPitch that this
  // lock stored on the device.
  Status s = d->frameBuffer.Lock(nullptr, nullptr);
  if (Failed(s)) return s;
  d->DrawLineLocked(x1, y1, x2, y2, colour);
  return d->frameBuffer.Unlock();
}

Status DisplayCanvas::DrawString(int32_t x, int32_t y, const char* text, uint8_t colour,
                                 int32_t opaque) {
  // A null text draws nothing, and lengths beyond INT32_MAX are cut to it.
  const size_t length = text ? std::strlen(text) : 0;
  return DrawChars(x, y, text, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)),
                   colour, opaque);
}

Status DisplayCanvas::DrawChars(int32_t x, int32_t y, const char* text, int32_t length,
                                uint8_t colour, int32_t opaque) {
  DisplayDevice* d = object_;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  BitmapFont* font = d->font;
  if (!font) {
    d->frameBuffer.Unlock();
    return E_FAIL;
  }
  // The colour is stored in the font, so it stays there after the call.
  font->colour = colour;
  // Only bit 0 of opaque matters. When it is set, the non-ink pixels of each glyph cell become 0.
  const bool fill = (opaque & 1) != 0;
  const Rect frame = d->Frame();
  // y is the baseline, so the glyph rows run from y - ascent for height rows. They are clipped to
  // the frame once for the whole string.
  const int64_t top = int64_t(y) - font->ascent;
  const int64_t height = font->height;
  const int64_t rowFrom = std::max<int64_t>(top, frame.top);
  const int64_t rowTo = std::min<int64_t>(top + height, frame.bottom);
  int64_t left = x;
  // Drawing stops once a glyph would start at or past the right edge. Glyphs left of the frame
  // draw nothing but still advance left.
  for (int32_t i = 0; text && i < length && left < frame.right; ++i) {
    const Glyph& g = font->glyphs[static_cast<uint8_t>(text[i])];
    const int64_t colFrom = std::max<int64_t>(left, frame.left);
    const int64_t colTo = std::min<int64_t>(left + g.width, frame.right);
    // A glyph with no picture draws nothing, unless filling is on, in which case its whole clipped
    // cell becomes 0.
    if (g.pixels || fill) {
      for (int64_t row = rowFrom; row < rowTo; ++row) {
        uint8_t* dst = bits + size_t(row) * pitch;
        // src[col - left] indexes the glyph's own column, so a glyph cut by the left edge starts
        // part-way into its row.
        const uint8_t* src = g.pixels ? g.pixels + (row - top) * g.width : nullptr;
        for (int64_t col = colFrom; col < colTo; ++col) {
          if (src && src[col - left]) {
            dst[col] = font->colour;
          } else if (fill) {
            dst[col] = 0;
          }
        }
      }
    }
    left += g.width;
  }
  d->frameBuffer.Unlock();
  // Returns S_OK whatever Unlock reports.
  return S_OK;
}

Status DisplayCanvas::FillBox(const Rect* box, uint8_t colour) {
  DisplayDevice* d = object_;
  if (!box) return E_FAIL;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  // The box is clipped to the back buffer. A box wholly outside it, or an empty one, still locks
  // and unlocks without writing.
  const Rect area = Intersect(*box, d->Frame());
  if (!IsEmpty(area)) {
    for (int32_t row = area.top; row < area.bottom; ++row) {
      std::memset(bits + size_t(row) * pitch + area.left, colour, size_t(area.right - area.left));
    }
  }
  return d->frameBuffer.Unlock();
}

Status DisplayCanvas::FrameBox(const Rect* box, uint8_t colour) {
  if (!box) return E_FAIL;
  const Rect b = *box;
  // Each DrawLine leaves out its end point. The top and bottom rows therefore end at right - 1 and
  // the sides at bottom - 2, with the bottom row closing the corners. Each call locks on its own,
  // and this method returns S_OK whatever they report.
  DrawLine(b.left, b.top, b.right, b.top, colour);
  DrawLine(b.left, b.bottom - 1, b.right, b.bottom - 1, colour);
  DrawLine(b.left, b.top, b.left, b.bottom - 1, colour);
  DrawLine(b.right - 1, b.top, b.right - 1, b.bottom - 1, colour);
  return S_OK;
}

Status DisplayCanvas::SelectFont(const char*) {
  DisplayDevice* d = object_;
  IMalloc* allocator = nullptr;
  Status s = d->GetAllocator(&allocator);
  if (Failed(s)) return s;
  // Any held font is replaced with an empty one first, so a failing resource load below leaves
  // zero widths rather than the old font.
  d->UseFontStream(allocator, nullptr);
  if (!d->font) {
    allocator->Release();
    // A font that could not be created still reports success, with no font set, and DrawChars then
    // answers E_FAIL.
    return S_OK;
  }
  IResourceLoader* loader = nullptr;
  s = d->runtime->Identity()->QueryInterface(IID_IResourceLoader,
                                             reinterpret_cast<void**>(&loader));
  IStream* stream = nullptr;
  if (Succeeded(s)) {
    // The name argument plays no part: the font always comes from BFNT resource kFontId.
    s = loader->LoadResourceStream(MakeTypeCode("BFNT"), kFontId, ResourceRunLength, &stream);
    loader->Release();
  }
  if (Failed(s)) {
    allocator->Release();
    return s;
  }
  LoadBitmapFont(d->font, stream);
  stream->Release();
  // The font took its own allocator reference in CreateBitmapFont, so this local one can be
  // released.
  allocator->Release();
  return S_OK;
}

Status DisplayCanvas::GetFontMetrics(int32_t* height, int32_t* ascent) {
  const BitmapFont* font = object_->font;
  if (height) *height = font ? font->height : 0;
  if (ascent) *ascent = font ? font->ascent : 0;
  return S_OK;
}

Status DisplayCanvas::MeasureString(const char* text, int32_t* width) {
  const BitmapFont* font = object_->font;
  int32_t sum = 0;
  if (font && text) {
    // Sums advances only. A null font or null text gives 0.
    for (const char* p = text; *p; ++p) sum += font->glyphs[static_cast<uint8_t>(*p)].width;
  }
  if (width) *width = sum;
  return S_OK;
}

int32_t DisplayCanvas::GetGlyphWidth(uint8_t character) {
  const BitmapFont* font = object_->font;
  return font ? font->glyphs[character].width : 0;
}

Status DisplayCanvas::GetBitmapSize(int32_t id, Rect* out) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  DibImage image;
  // *out is left unchanged when the resource is missing or its header fails the checks, and the
  // call returns S_OK either way.
  if (out && LoadBitmapResource(id, &data, &size) && ReadDibHeader(data, size, &image)) {
    *out = Rect{0, 0, image.width, image.height};
  }
  return S_OK;
}

Status DisplayCanvas::DrawBitmap(int32_t id, int32_t x, int32_t y) {
  DisplayDevice* d = object_;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  DibImage image;
  // The whole picture is decoded and checked before anything is drawn.
  if (!LoadBitmapResource(id, &data, &size) || !DecodeDib(data, size, &image)) return E_FAIL;
  uint8_t values[16];
  // The table colours are mapped to frame values before locking. DecodeDib rejects indices beyond
  // the table, so every pixel index is below 16.
  for (int32_t i = 0; i < 16; ++i) values[i] = NearestFrameValue(d->runtime, image.colours[i]);

  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  // The far edges are clamped to INT32_MAX, so a placement near the int32 limit does not wrap.
  const Rect placed{x, y, int32_t(std::min<int64_t>(int64_t(x) + image.width, INT32_MAX)),
                    int32_t(std::min<int64_t>(int64_t(y) + image.height, INT32_MAX))};
  const Rect area = Intersect(placed, d->Frame());
  if (!IsEmpty(area)) {
    for (int32_t row = area.top; row < area.bottom; ++row) {
      // row - y and col - x turn frame positions back into picture coordinates. The decoded rows
      // are stored top first, matching the frame.
      const uint8_t* src = image.pixels.data() + size_t(row - y) * image.width;
      uint8_t* dst = bits + size_t(row) * pitch;
      for (int32_t col = area.left; col < area.right; ++col) dst[col] = values[src[col - x]];
    }
  }
  d->frameBuffer.Unlock();
  return S_OK;
}
