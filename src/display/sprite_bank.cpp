// The two sprite banks: loading with colour conversion and masks, drawing
// with a draw record, and erasing every recorded square.
#include <algorithm>
#include <cstring>

#include "display/display_device.h"

namespace {

// Only sizes 16 and 8 have banks. Null sends AllocateBank and DrawSprite to a no-op and LoadBank
// to E_FAIL.
SpriteBankData* BankOfSize(DisplayDevice* d, int32_t size) {
  if (size == 16) return &d->bank16;
  if (size == 8) return &d->bank8;
  return nullptr;
}

// A CLUT index as the frame value that shows it: black stays 0, the last
// colour (white) is the fixed white slot, the rest sit 9 slots up.
uint8_t FrameValueOf(uint8_t clutIndex, int32_t colourCount) {
  // With 16 colours, index 15 becomes 255 and index 3 becomes 12.
  if (clutIndex == 0) return 0;
  if (clutIndex == colourCount - 1) return 255;
  return static_cast<uint8_t>(clutIndex + 9);
}

// A sprite wholly inside the frame, eight pixels per step: the background
// survives where the mask is set, the sprite's pixels are or-ed in.
template <int32_t kSize>
void BlendSprite(uint8_t* dst, int32_t pitch, const uint8_t* sprite, const uint8_t* mask) {
  // kSize must be a multiple of 8. memcpy moves the eight bytes without any alignment requirement.
  // A frame byte 0x22 under mask 0xFF and sprite byte 0 stays 0x22, while mask 0 with sprite byte
  // 0x30 gives 0x30.
  for (int32_t row = 0; row < kSize; ++row) {
    for (int32_t c = 0; c < kSize; c += 8) {
      uint64_t d, m, p;
      std::memcpy(&d, dst + c, 8);
      std::memcpy(&m, mask + c, 8);
      std::memcpy(&p, sprite + c, 8);
      d = (d & m) | p;
      std::memcpy(dst + c, &d, 8);
    }
    dst += pitch;
    sprite += kSize;
    mask += kSize;
  }
}

// Blanks kWidth pixels on each of `rows` rows.
template <int32_t kWidth>
void ClearRows(uint8_t* dst, int32_t pitch, int32_t rows) {
  for (int32_t row = 0; row < rows; ++row) {
    std::memset(dst, 0, kWidth);
    dst += pitch;
  }
}

}  // namespace

bool DisplayDevice::GrowRecords(SpriteBankData* bank) {
  IMalloc* allocator = nullptr;
  if (Failed(GetAllocator(&allocator))) return false;
  // Capacity doubles, so 16 grows to 32, and an empty bank starts at 16.
  const int32_t capacity = bank->recordCapacity > 0 ? bank->recordCapacity * 2 : 16;
  void* grown = bank->records
                    ? allocator->Realloc(bank->records, uint32_t(capacity) * sizeof(Point))
                    : allocator->Alloc(uint32_t(capacity) * sizeof(Point));
  allocator->Release();
  // When growing fails, the bank keeps its old block and capacity.
  if (!grown) return false;
  bank->records = static_cast<Point*>(grown);
  bank->recordCapacity = capacity;
  return true;
}

Status DisplaySpriteBank::AllocateBank(int32_t capacity, int32_t size) {
  DisplayDevice* d = object_;
  IMalloc* allocator = nullptr;
  Status s = d->GetAllocator(&allocator);
  if (Failed(s)) return s;
  s = S_OK;
  // The new block is allocated before the old one is freed, so a failed Alloc leaves the old
  // records intact.
  if (SpriteBankData* bank = BankOfSize(d, size)) {
    const int32_t slots = std::max(capacity, 1);
    auto* records = static_cast<Point*>(allocator->Alloc(uint32_t(slots) * sizeof(Point)));
    if (records) {
      if (bank->records) allocator->Free(bank->records);
      bank->records = records;
      bank->recordCapacity = slots;
      bank->recordCount = 0;
    } else {
      s = E_OUTOFMEMORY;
    }
  }
  allocator->Release();
  return s;
}

Status DisplaySpriteBank::LoadBank(IStream* stream, int32_t size) {
  DisplayDevice* d = object_;
  SpriteBankData* bank = BankOfSize(d, size);
  if (!bank || !stream) return E_FAIL;
  StreamStat stat;
  Status s = stream->Stat(&stat);
  if (Failed(s)) return s;
  // Only whole sprites count: 1000 bytes at size 16 (256 bytes each) gives 3 sprites.
  const uint32_t square = uint32_t(size) * uint32_t(size);
  const uint64_t count = stat.size / square;
  // Each sprite takes 2×square bytes, pixels followed by their mask. This bound keeps the product
  // below within int32 range.
  if (count > uint64_t(INT32_MAX) / (2 * square)) return E_OUTOFMEMORY;

  IMalloc* allocator = nullptr;
  if (Failed(d->GetAllocator(&allocator))) return E_OUTOFMEMORY;
  // The old sprites go before reading starts, so a failed load leaves the bank either empty or
  // holding zeroed and raw data.
  if (bank->sprites) allocator->Free(bank->sprites);
  bank->sprites = nullptr;
  bank->spriteCount = 0;
  if (count == 0) {
    allocator->Release();
    return S_OK;
  }
  const uint32_t bytes = uint32_t(count) * 2 * square;
  auto* data = static_cast<uint8_t*>(allocator->Alloc(bytes));
  if (!data) {
    allocator->Release();
    return E_OUTOFMEMORY;
  }
  // Zeroed so that a bank cut short by a failed read holds no stray bytes.
  std::memset(data, 0, bytes);
  bank->sprites = data;
  bank->spriteCount = int32_t(count);

  s = S_OK;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t read = 0;
    s = stream->Read(data + i * 2 * square, square, &read);
    // A short read counts as failure, which skips the colour conversion.
    if (Succeeded(s) && read != square) s = E_FAIL;
    if (Failed(s)) break;
  }
  if (Succeeded(s)) {
    const int32_t colourCount = d->runtime ? d->runtime->paletteCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* pixels = data + i * 2 * square;
      uint8_t* mask = pixels + square;
      for (uint32_t k = 0; k < square; ++k) {
        pixels[k] = FrameValueOf(pixels[k], colourCount);
        // The mask is 0xFF where the converted pixel is 0, so black lets the background show
        // through when drawn.
        mask[k] = pixels[k] == 0 ? 0xFF : 0x00;
      }
    }
  }
  allocator->Release();
  return s;
}

Status DisplaySpriteBank::DrawSprite(int32_t x, int32_t y, int32_t index, int32_t size) {
  DisplayDevice* d = object_;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // Once the lock succeeds, the Unlock result is what DrawSprite returns, even when nothing was
  // drawn.
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  SpriteBankData* bank = BankOfSize(d, size);
  if (bank && index >= 0 && index < bank->spriteCount) {
    // Only the part inside the frame is drawn; erasing clips the same way.
    const Rect visible = Intersect(SquareAt(x, y, size), d->Frame());
    // A square needs its record before it is drawn: one that cannot be
    // recorded could never be erased, so it is not drawn at all.
    if (!IsEmpty(visible) && (bank->recordCount < bank->recordCapacity || d->GrowRecords(bank))) {
      // A whole square lies inside the frame, so the fast path can address it from x and y
      // directly.
      const int32_t area = size * size;
      const uint8_t* sprite = bank->sprites + size_t(index) * 2 * area;
      const uint8_t* mask = sprite + area;
      const int32_t columns = visible.right - visible.left;
      const bool whole = columns == size && visible.bottom - visible.top == size;
      if (whole && size == 16) {
        BlendSprite<16>(bits + size_t(y) * pitch + x, pitch, sprite, mask);
      } else if (whole) {
        BlendSprite<8>(bits + size_t(y) * pitch + x, pitch, sprite, mask);
      } else {
        for (int32_t row = visible.top; row < visible.bottom; ++row) {
          // This is the offset into the sprite of the first visible pixel in this row. An 8-pixel
          // sprite at x = -3, y = 10 has visible.left = 0, so row 12 starts at 2×8 + 3 = 19.
          const int32_t from = (row - y) * size + (visible.left - x);
          uint8_t* dst = bits + size_t(row) * pitch + visible.left;
          for (int32_t c = 0; c < columns; ++c) {
            dst[c] = static_cast<uint8_t>((dst[c] & mask[from + c]) | sprite[from + c]);
          }
        }
      }
      // The unclipped position is recorded, and EraseSprites clips it again.
      bank->records[bank->recordCount++] = Point{x, y};
      d->presenter.AddDirtyRect(&visible);
    }
  }
  return d->frameBuffer.Unlock();
}

Status DisplaySpriteBank::EraseSprites() {
  DisplayDevice* d = object_;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status s = d->frameBuffer.Lock(&bits, &pitch);
  if (Failed(s)) return s;
  const Rect frame = d->Frame();
  for (int32_t size : {16, 8}) {
    SpriteBankData* bank = BankOfSize(d, size);
    for (int32_t i = 0; i < bank->recordCount; ++i) {
      const Point p = bank->records[i];
      const Rect visible = Intersect(SquareAt(p.x, p.y, size), frame);
      if (IsEmpty(visible)) continue;
      d->presenter.AddDirtyRect(&visible);
      const int32_t columns = visible.right - visible.left;
      // Only full 16- or 8-column widths take the templated path. Clipped widths fall back to
      // memset row by row.
      if (columns == 16) {
        ClearRows<16>(bits + size_t(visible.top) * pitch + visible.left, pitch,
                      visible.bottom - visible.top);
      } else if (columns == 8) {
        ClearRows<8>(bits + size_t(visible.top) * pitch + visible.left, pitch,
                     visible.bottom - visible.top);
      } else {
        for (int32_t row = visible.top; row < visible.bottom; ++row) {
          std::memset(bits + size_t(row) * pitch + visible.left, 0, size_t(columns));
        }
      }
    }
    // The records are emptied even when every square was off the frame.
    bank->recordCount = 0;
  }
  return d->frameBuffer.Unlock();
}

Status DisplaySpriteBank::ForgetSprites(int32_t) {
  object_->bank16.recordCount = 0;
  return S_OK;
}
