// The screen device of the simulated desktop: a real 8-bit primary surface
// of the current (virtual) screen size, off-screen surfaces, palettes,
// window clippers and the vertical-blank pace.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/simulated/desktop.h"
#include "platform/port/png_writer.h"
#include "platform/screen/screen_shared.h"

namespace platform::simulated {

namespace {

// This bounds display modes and surface sides; the largest surface is 8192 x 8192 bytes.
constexpr int32_t kMaxSurfaceSide = 8192;

}  // namespace

// Shared by the desktop and every surface. The primary surface draws into pixels, and FlushPresent
// copies the frame from there into presented.
struct Desktop::ScreenState {
  Desktop* owner = nullptr;
  std::vector<uint8_t> pixels;  // the primary surface, screen width per row
  PaletteObject* palette = nullptr;  // attached to the primary surface
  Point frameOrigin{0, 0};
  bool frameOriginKnown = false;
  std::vector<uint8_t> presented;  // the 640 x 480 frame as last presented
  bool copiesPending = false;      // copies to the primary since the last snapshot
  std::set<HSurface*> surfaces;
  // The frame count at which a quit message follows a frame-bound close request; -1 means none is
  // pending.
  int64_t quitFallbackFrame = -1;
};

// The primary surface has no pixels of its own: it uses the screen state's, so its size follows
// the display mode. An off-screen surface owns a zeroed buffer of one byte per pixel. Each surface
// registers with the screen state so LoseSurfaces and DeleteScreenState can reach it.
class HSurface final : public Surface {
 public:
  HSurface(Desktop::ScreenState* screen, bool primary, int32_t w, int32_t h)
      : screen_(screen), primary_(primary), width_(w), height_(h) {
    if (!primary) pixels_.assign(static_cast<size_t>(w) * h, 0);
    screen_->surfaces.insert(this);
  }
  ~HSurface() override {
    if (screen_) screen_->surfaces.erase(this);
    if (palette_) palette_->Release();
    if (clipper_) clipper_->Release();
  }
  // After orphaning, a primary has no pixels and reports size 0, so Lock fails with E_FAIL and Blt
  // with kErrInvalidArg.
  void Orphan() { screen_ = nullptr; }
  void Lose() { lost_ = true; }

  int32_t Width() const override { return primary_ && screen_ ? screen_->owner->ScreenWidth() : width_; }
  int32_t Height() const override { return primary_ && screen_ ? screen_->owner->ScreenHeight() : height_; }
  // Rows are packed, one byte per pixel, so the pitch equals the width.
  int32_t Pitch() const { return Width(); }
  uint8_t* Bits() {
    if (!primary_) return pixels_.data();
    return screen_ ? screen_->pixels.data() : nullptr;
  }

  // A lost surface reports that first. A second lock, or a surface without pixels, gets E_FAIL.
  int32_t Lock(uint8_t** bits, int32_t* pitch) override {
    if (lost_) return kErrSurfaceLost;
    if (locked_ || !Bits()) return E_FAIL;
    locked_ = true;
    *bits = Bits();
    if (pitch) *pitch = Pitch();
    return S_OK;
  }
  int32_t Unlock() override {
    if (!locked_) return E_FAIL;
    locked_ = false;
    return S_OK;
  }
  // Restoring clears the lost mark and leaves the pixels as they were.
  int32_t Restore() override {
    lost_ = false;
    return S_OK;
  }

  int32_t Blt(const Rect& dstRect, Surface* src, const Rect& srcRect) override;

  int32_t SetPalette(PaletteObject* palette) override {
    if (lost_) return kErrSurfaceLost;
    // The primary's palette goes to the screen state, where SlotColour and FrameRgb read the
    // frame's colours.
    HoldRef(primary_ && screen_ ? screen_->palette : palette_, palette);
    return S_OK;
  }
  int32_t SetClipper(Clipper* clipper) override {
    HoldRef(clipper_, clipper);
    return S_OK;
  }

 private:
  Desktop::ScreenState* screen_;
  bool primary_;
  int32_t width_, height_;
  std::vector<uint8_t> pixels_;
  bool locked_ = false;
  bool lost_ = false;
  PaletteObject* palette_ = nullptr;
  Clipper* clipper_ = nullptr;
};

int32_t HSurface::Blt(const Rect& dstRect, Surface* srcBase, const Rect& srcRect) {
  auto* src = static_cast<HSurface*>(srcBase);
  // Checks run in order: a missing or orphaned source, lost surfaces, locks, unequal or empty
  // sizes, then a source rectangle outside its surface.
  if (!src || !screen_ || !src->Bits()) return kErrInvalidArg;
  if (lost_ || src->lost_) return kErrSurfaceLost;
  if (locked_ || src->locked_) return E_FAIL;
  if (dstRect.Width() != srcRect.Width() || dstRect.Height() != srcRect.Height() ||
      srcRect.Width() <= 0 || srcRect.Height() <= 0)
    return kErrInvalidArg;  // no stretching
  if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > src->Width() ||
      srcRect.bottom > src->Height())
    return kErrInvalidArg;

  // Drawing stops at the destination's bounds. For the primary it also stops at the clipper
  // window's client area, and a hidden or missing window clips everything, so nothing is drawn and
  // S_OK is still returned.
  Rect clip{0, 0, Width(), Height()};
  if (primary_) {
    // Only a copy of exactly frame size moves the frame origin that FlushPresent reads the frame
    // from.
    if (srcRect.Width() == kFrameWidth && srcRect.Height() == kFrameHeight) {
      screen_->frameOrigin = Point{dstRect.left, dstRect.top};
      screen_->frameOriginKnown = true;
    }
    // Any copy to the primary marks a present as pending, even one that is clipped away entirely.
    screen_->copiesPending = true;
    if (clipper_ && clipper_->Window()) {
      WindowRec* w = screen_->owner->FindWindow(clipper_->Window());
      Rect client = w && w->visible ? screen_->owner->ClientScreenRect(*w) : Rect{};
      clip = Intersect(clip, client);
    }
  }
  Rect d = Intersect(dstRect, clip);
  if (IsEmpty(d)) return S_OK;
  // The source start moves by what was clipped off: a dstRect.left of -10 clipped to 0 reads from
  // srcRect.left + 10.
  int32_t sx = srcRect.left + (d.left - dstRect.left);
  int32_t sy = srcRect.top + (d.top - dstRect.top);
  uint8_t* dst = Bits();
  const uint8_t* from = src->Bits();
  // The copy goes row by row, with each surface's own pitch.
  for (int32_t y = 0; y < d.Height(); ++y)
    std::memmove(dst + static_cast<size_t>(d.top + y) * Pitch() + d.left,
                 from + static_cast<size_t>(sy + y) * src->Pitch() + sx,
                 static_cast<size_t>(d.Width()));
  return S_OK;
}

class HScreenDevice final : public ScreenDevice {
 public:
  explicit HScreenDevice(Desktop* owner) : owner_(owner) {}
  int32_t SetCooperativeLevel(WindowHandle, uint32_t level) override {
    // Only the normal and exclusive levels are accepted; the window is not used.
    return level == kCoopNormal || level == kCoopExclusive ? S_OK : kErrInvalidArg;
  }
  int32_t GetDisplayMode(int32_t* width, int32_t* height, int32_t* bits) override {
    Owner()->DisplayMode(width, height, bits);
    return S_OK;
  }
  int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bits) override {
    // Any of these bit depths is only recorded; the primary stays one byte per pixel.
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
      return kErrInvalidArg;
    Owner()->SetDisplaySize(width, height, bits);
    return S_OK;
  }
  int32_t RestoreDisplayMode() override {
    Owner()->SetDisplaySize(kDesktopWidth, kDesktopHeight, kDesktopBits);
    return S_OK;
  }
  int32_t CreatePrimarySurface(Surface** out) override {
    *out = new HSurface(&Owner()->Screen(), true, 0, 0);
    return S_OK;
  }
  int32_t CreateSurface(int32_t width, int32_t height, Surface** out) override {
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
      return kErrInvalidArg;
    *out = new HSurface(&Owner()->Screen(), false, width, height);
    return S_OK;
  }
  int32_t CreatePalette(const PaletteEntry entries[256], PaletteObject** out) override {
    *out = new CopiedPalette(entries);
    return S_OK;
  }
  int32_t CreateClipper(Clipper** out) override {
    *out = new WindowClipper();
    return S_OK;
  }
  void Flush() override { Owner()->FlushPresent(); }

 protected:
  // Waiting for a blank advances the desktop's virtual clock.
  int32_t WaitForBlank() override { return Owner()->WaitForVerticalBlank(); }

 private:
  Desktop* Owner() { return owner_; }
  Desktop* owner_;
};

Desktop::ScreenState* NewScreenState(Desktop* owner) {
  auto* s = new Desktop::ScreenState();
  s->owner = owner;
  // The primary starts at the default desktop size.
  s->pixels.assign(static_cast<size_t>(kDesktopWidth) * kDesktopHeight, 0);
  return s;
}

void DeleteScreenState(Desktop::ScreenState* state) {
  // Objects the program still holds outlive the backend only as empty shells.
  for (HSurface* s : state->surfaces) s->Orphan();
  // The state releases the palette attached to the primary.
  if (state->palette) state->palette->Release();
  delete state;
}

void Desktop::DisplayMode(int32_t* width, int32_t* height, int32_t* bits) const {
  *width = screenWidth_;
  *height = screenHeight_;
  *bits = screenBits_;
}

int32_t Desktop::CreateScreenDevice(ScreenDevice** out) {
  *out = nullptr;
  if (!screenAvailable_) return kErrNoDevice;
  *out = new HScreenDevice(this);
  return S_OK;
}

void Desktop::SetDisplaySize(int32_t width, int32_t height, int32_t bits) {
  screenBits_ = bits;
  // The depth is always recorded, but a change of depth alone clears nothing and sends no
  // kMsgDisplayChange.
  if (width == screenWidth_ && height == screenHeight_) return;
  screenWidth_ = width;
  screenHeight_ = height;
  // A new size clears the primary, frees the cursor clip and clamps the cursor to the new screen.
  // Every window then gets kMsgDisplayChange at once, with the depth and the packed size.
  screen_->pixels.assign(static_cast<size_t>(width) * height, 0);
  clipping_ = false;  // a mode change frees the cursor
  ClampCursor();
  std::vector<WindowHandle> all;
  for (const auto& [h, w] : windows_.Windows()) all.push_back(h);
  for (WindowHandle h : all)
    SendMessage(h, kMsgDisplayChange, static_cast<uintptr_t>(bits), PackPoint(width, height));
}

void Desktop::LoseSurfaces() {
  // Every registered surface, the primary included, stays lost until the program restores it.
  for (HSurface* s : screen_->surfaces) s->Lose();
}

// Copies the frame's place on the primary surface: what the player sees.
void Desktop::FlushPresent() {
  ScreenState& s = *screen_;
  s.copiesPending = false;
  // The presented frame is read from frameOrigin on the primary.
  s.presented.resize(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  CopyFrame(s.pixels.empty() ? nullptr : s.pixels.data(), screenWidth_, screenHeight_,
            s.frameOrigin, s.presented.data());
}

int32_t Desktop::WaitForVerticalBlank() {
  // A present that never flushed still counts as shown once the next one starts.
  if (screen_->copiesPending) FlushPresent();
  auto boundary = [](int64_t n) { return static_cast<int64_t>(n * 1000 / 60); };
  // This finds the first frame boundary strictly after now_. At now_ 20, n starts at 1,
  // boundary(1) is 16, so the clock goes to boundary(2), 33. At now_ 33 it goes to 50.
  int64_t n = static_cast<int64_t>(now_) * 60 / 1000;
  while (boundary(n) <= static_cast<int64_t>(now_)) ++n;
  AdvanceTo(static_cast<uint64_t>(boundary(n)));
  ++frames_;
  // When the bound is first reached, a close is requested and a quit message is scheduled 60
  // frames later. If a close was already requested some other way, no quit is scheduled.
  if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) {
    if (!closeRequested_) {
      RequestClose();
      screen_->quitFallbackFrame = frames_ + 60;
    } else if (screen_->quitFallbackFrame >= 0 && frames_ >= screen_->quitFallbackFrame) {
      // The program kept running a second after the request: end it.
      PostQuitMessage(0);
      screen_->quitFallbackFrame = -1;
    }
  }
  return S_OK;
}

std::vector<uint8_t> Desktop::FrameValues() {
  if (screen_->copiesPending) FlushPresent();
  // A frame that was never presented reads as all zeros.
  if (screen_->presented.empty())
    screen_->presented.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0);
  return screen_->presented;
}

bool Desktop::CopiesPending() const { return screen_->copiesPending; }

Point Desktop::FrameOrigin() const { return screen_->frameOrigin; }

std::vector<uint8_t> Desktop::ScreenValues() const {
  if (screen_->pixels.empty())
    return std::vector<uint8_t>(static_cast<size_t>(screenWidth_) * screenHeight_, 0);
  return screen_->pixels;
}

PaletteEntry Desktop::SlotColour(int32_t slot) const {
  return platform::SlotColour(screen_->palette ? screen_->palette->Entries() : nullptr, slot);
}

std::vector<uint8_t> Desktop::FrameRgb() {
  return SlotsToRgb(FrameValues(), screen_->palette ? screen_->palette->Entries() : nullptr);
}

// A shot writes the presented frame in the primary's palette colours, after flushing any pending
// copies, not the whole screen.
bool Desktop::WriteFramePng(const std::string& path, std::string* error) {
  std::vector<uint8_t> rgb = FrameRgb();
  return WritePngRgb(path, kFrameWidth, kFrameHeight, rgb.data(), error);
}

}  // namespace platform::simulated
