/*
 * Implements the screen device and its surfaces in memory over one ScreenState, which the device
 * and each primary surface share through shared_ptr, so a mode change resizes the pixels they all
 * write. Copies go through SurfaceBase::Blt, which clips both rectangles and copies row by row;
 * the primary surface's row copy skips unchanged rows and marks changed ones dirty. ChangedRuns
 * groups dirty rows into rectangles, and ClearDirty resets them once shown. Work that needs a
 * window, the desktop mode, the blank wait or the flush goes to the state's host, and fails or
 * does nothing without one.
 */
#include "platform/screen/screen_objects.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/screen/screen_shared.h"

namespace platform {

Rect Union(const Rect& a, const Rect& b) {
  // An empty side returns the other unchanged, so the default empty rectangle never stretches a
  // union toward the origin.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool ClipCopy(Rect* dst, Rect* src, const Rect& dstClip, const Rect& srcBounds) {
  // The offset between the rectangles is fixed first so that clipping one side moves the other
  // equally: dst left 10, src left 0, srcBounds from 5 gives src left 5 and dst left 15.
  int32_t dx = dst->left - src->left, dy = dst->top - src->top;
  Rect s = Intersect(*src, srcBounds);
  if (IsEmpty(s)) return false;
  Rect d = Intersect({s.left + dx, s.top + dy, s.right + dx, s.bottom + dy}, dstClip);
  if (IsEmpty(d)) return false;
  *dst = d;
  *src = {d.left - dx, d.top - dy, d.right - dx, d.bottom - dy};
  return true;
}

void ScreenState::Resize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  // A resize clears the pixels to slot 0 and flags every row and the whole screen dirty, so the
  // next present redraws everything; the frame origin stays unknown until the next full-frame
  // copy.
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  rowDirty.assign(static_cast<size_t>(std::max(height, 0)), 1);
  dirty = {0, 0, width, height};
  content = {};
  frameOriginKnown = false;
}

void ScreenState::MarkDirty(const Rect& r) {
  Rect in = Intersect(r, {0, 0, width, height});
  if (IsEmpty(in)) return;
  dirty = Union(dirty, in);
  content = Union(content, in);
  // Rows are flagged only inside dirty, which is what lets ClearDirty reset every flag by clearing
  // that range alone.
  std::fill(rowDirty.begin() + in.top, rowDirty.begin() + in.bottom, 1);
}

void ScreenState::ClearDirty() {
  if (!IsEmpty(dirty)) std::fill(rowDirty.begin() + dirty.top, rowDirty.begin() + dirty.bottom, 0);
  dirty = {};
}

void ScreenState::SetPalette(PaletteObject* p, const void* owner) {
  HoldRef(palette, p);
  paletteOwner = p ? owner : nullptr;
  // The version changes on every call, so a change shows by comparison even when the same palette
  // is attached again.
  ++paletteVersion;
}

void ChangedRuns(const ScreenState& screen, const Rect& within, int32_t rowGap,
                 std::vector<Rect>* runs) {
  runs->clear();
  Rect dirty = Intersect(screen.dirty, within);
  if (IsEmpty(dirty)) return;
  // A run opens at a flagged row and closes once more than rowGap clean rows follow, so short gaps
  // merge. With rowGap 1, rows 0, 1 and 3 flagged and 2, 4, 5 clean: row 2 is absorbed, and at y =
  // 5 clean is 2, closing rows 0 to 4 (5 - 2 + 1).
  int32_t run = -1, clean = 0;
  for (int32_t y = dirty.top; y < dirty.bottom; ++y) {
    if (screen.rowDirty[static_cast<size_t>(y)]) {
      if (run < 0) run = y;
      clean = 0;
    } else if (run >= 0 && ++clean > rowGap) {
      runs->push_back({dirty.left, run, dirty.right, y - clean + 1});
      run = -1;
    }
  }
  // A run open at the bottom ends before the clean rows it has counted.
  if (run >= 0) runs->push_back({dirty.left, run, dirty.right, dirty.bottom - clean});
}

void BuildSlotColours(const PaletteEntry* entries, uint8_t rgba[256 * 4]) {
  for (int slot = 0; slot < 256; ++slot) {
    const PaletteEntry e = SlotColour(entries, slot);
    uint8_t* out = rgba + slot * 4;
    out[0] = e.red;
    out[1] = e.green;
    out[2] = e.blue;
    out[3] = 255;
  }
}

namespace {

// Common copy code of both surface kinds.
class SurfaceBase : public Surface {
 public:
  ~SurfaceBase() override {
    if (clipper_) clipper_->Release();
    if (palette_) palette_->Release();
  }
  virtual uint8_t* Pixels() = 0;
  virtual Rect ClipRect() = 0;
  // One row of a copy; y and left place it in this surface.
  virtual void CopyRow(uint8_t* to, const uint8_t* from, size_t count, int32_t y, int32_t left) {
    std::memmove(to, from, count);
  }

  int32_t Blt(const Rect& dstRect, Surface* src, const Rect& srcRect) override {
    auto* from = dynamic_cast<SurfaceBase*>(src);
    // Only surfaces from this file can be a source, and sizes must match since the copy is
    // unscaled.
    if (!from || dstRect.Width() != srcRect.Width() || dstRect.Height() != srcRect.Height())
      return E_FAIL;
    if (IsEmpty(dstRect)) return S_OK;
    Rect d = dstRect, s = srcRect;
    // The destination clip is the surface or, on the primary surface, the clipper's window; a copy
    // clipped to nothing still succeeds.
    if (!ClipCopy(&d, &s, ClipRect(), {0, 0, from->Width(), from->Height()})) return S_OK;
    uint8_t* dp = Pixels();
    const uint8_t* sp = from->Pixels();
    size_t dpitch = static_cast<size_t>(Width()), spitch = static_cast<size_t>(from->Width());
    size_t w = static_cast<size_t>(d.Width());
    // A copy within one surface may overlap: walk the rows away from it.
    bool upward = from == this && d.top > s.top;
    for (int32_t i = 0; i < d.Height(); ++i) {
      int32_t row = upward ? d.Height() - 1 - i : i;
      CopyRow(dp + (d.top + row) * dpitch + d.left, sp + (s.top + row) * spitch + s.left, w,
              d.top + row, d.left);
    }
    return S_OK;
  }

  int32_t Restore() override { return S_OK; }

  int32_t SetPalette(PaletteObject* palette) override {
    HoldRef(palette_, palette);
    return S_OK;
  }

  int32_t SetClipper(Clipper* clipper) override {
    HoldRef(clipper_, clipper);
    return S_OK;
  }

 protected:
  Clipper* clipper_ = nullptr;
  PaletteObject* palette_ = nullptr;
};

class PlainSurface final : public SurfaceBase {
 public:
  PlainSurface(int32_t w, int32_t h)
      : width_(w), height_(h), pixels_(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  uint8_t* Pixels() override { return pixels_.data(); }
  Rect ClipRect() override { return {0, 0, width_, height_}; }
  int32_t Lock(uint8_t** bits, int32_t* pitch) override {
    *bits = pixels_.data();
    if (pitch) *pitch = width_;
    return S_OK;
  }
  int32_t Unlock() override { return S_OK; }

 private:
  int32_t width_, height_;
  std::vector<uint8_t> pixels_;
};

// The visible screen. Its size follows the virtual display mode.
class PrimarySurface final : public SurfaceBase {
 public:
  explicit PrimarySurface(std::shared_ptr<ScreenState> s) : state_(std::move(s)) {}
  ~PrimarySurface() override {
    // The screen shows what is attached to it, not to this object.
    if (state_->palette && state_->paletteOwner == this) state_->SetPalette(nullptr, nullptr);
  }
  int32_t Width() const override { return state_->width; }
  int32_t Height() const override { return state_->height; }
  uint8_t* Pixels() override { return state_->pixels.data(); }
  int32_t Blt(const Rect& dstRect, Surface* src, const Rect& srcRect) override {
    // A frame-sized source marks the game's frame, and its unclipped destination corner becomes
    // the frame origin.
    if (srcRect.Width() == kFrameWidth && srcRect.Height() == kFrameHeight) {
      state_->frameOrigin = {dstRect.left, dstRect.top};
      state_->frameOriginKnown = true;
    }
    return SurfaceBase::Blt(dstRect, src, srcRect);
  }
  Rect ClipRect() override {
    Rect screen{0, 0, state_->width, state_->height};
    // With no clipper or no window, copies clip to the screen; with a window but no host, or no
    // client area from it, the clip is empty and nothing is drawn.
    if (!clipper_ || clipper_->Window() == 0) return screen;
    Rect client;
    if (!state_->host || !state_->host->ClientScreenRect(clipper_->Window(), &client)) return {};
    return Intersect(screen, client);
  }
  // The game copies its whole frame every time: only the rows that differ
  // need to reach the window.
  void CopyRow(uint8_t* to, const uint8_t* from, size_t count, int32_t y, int32_t left) override {
    // Identical rows stay out of the dirty rectangle, so an unchanged frame marks nothing.
    if (std::memcmp(to, from, count) == 0) return;
    std::memmove(to, from, count);
    state_->MarkDirty({left, y, left + static_cast<int32_t>(count), y + 1});
  }
  int32_t Lock(uint8_t** bits, int32_t* pitch) override {
    *bits = state_->pixels.data();
    if (pitch) *pitch = state_->width;
    return S_OK;
  }
  int32_t Unlock() override {
    // Writes through Lock are not tracked, so unlocking marks the whole screen dirty.
    state_->MarkDirty({0, 0, state_->width, state_->height});
    return S_OK;
  }
  int32_t SetPalette(PaletteObject* palette) override {
    SurfaceBase::SetPalette(palette);
    // The state records this surface as owner, so only this surface's destructor detaches the
    // screen's palette.
    state_->SetPalette(palette, this);
    return S_OK;
  }

 private:
  std::shared_ptr<ScreenState> state_;
};

class ScreenDeviceImpl final : public ScreenDevice {
 public:
  explicit ScreenDeviceImpl(std::shared_ptr<ScreenState> s) : state_(std::move(s)) {}

  int32_t SetCooperativeLevel(WindowHandle, uint32_t) override { return S_OK; }
  int32_t GetDisplayMode(int32_t* width, int32_t* height, int32_t* bits) override {
    if (width) *width = state_->width;
    if (height) *height = state_->height;
    if (bits) *bits = state_->bits;
    return S_OK;
  }
  int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bits) override {
    if (width <= 0 || height <= 0 || bits <= 0) return E_FAIL;
    // No mode bigger than the frame a monitor could show: this is memory.
    if (width > 16384 || height > 16384) return E_FAIL;
    state_->bits = bits;
    // A mode of the same size only updates bits and keeps the pixels; a new size resizes and tells
    // the host.
    if (width != state_->width || height != state_->height) {
      state_->Resize(width, height);
      if (state_->host) state_->host->DisplayModeChanged();
    }
    return S_OK;
  }
  int32_t RestoreDisplayMode() override {
    if (!state_->host) return E_FAIL;
    int32_t w = 0, h = 0, bits = 0;
    state_->host->DesktopMode(&w, &h, &bits);
    return SetDisplayMode(w, h, bits);
  }
  int32_t CreatePrimarySurface(Surface** out) override {
    *out = new (std::nothrow) PrimarySurface(state_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  int32_t CreateSurface(int32_t width, int32_t height, Surface** out) override {
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return E_FAIL;
    // The nothrow form would not catch a failed allocation of the pixel vector inside the
    // constructor, hence the try.
    try {
      *out = new PlainSurface(width, height);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  int32_t CreatePalette(const PaletteEntry entries[256], PaletteObject** out) override {
    *out = nullptr;
    if (!entries) return E_FAIL;
    *out = new (std::nothrow) CopiedPalette(entries);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  int32_t CreateClipper(Clipper** out) override {
    *out = new (std::nothrow) WindowClipper();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  int32_t WaitForBlank() override {
    // Without a host there is no blank to wait for, so the wait fails rather than returning at
    // once.
    return state_->host ? state_->host->WaitForVerticalBlank() : E_FAIL;
  }
  void Flush() override {
    if (state_->host) state_->host->Flush();
  }

 private:
  std::shared_ptr<ScreenState> state_;
};

}  // namespace

ScreenDevice* NewScreenDevice(std::shared_ptr<ScreenState> state) {
  return new ScreenDeviceImpl(std::move(state));
}

}  // namespace platform
