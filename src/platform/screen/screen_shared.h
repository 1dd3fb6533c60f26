// Screen pieces both backends make the same way: the colours of the
// hardware slots, palette and clipper objects that only keep what they are
// given, and the reference swap of a surface's attachments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace platform {

// What hardware slot `slot` (0..255) shows: 0 black, 255 white, 1..9 and
// 246..254 the customary fixed colours, 10..245 palette entries 0..235 of
// `entries` (black when null). flags is always 0.
PaletteEntry SlotColour(const PaletteEntry* entries, int32_t slot);

// The frame a player sees, 640 x 480, whatever the screen's size.
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;

// Copies the frame whose top left corner is at `origin` on a screen of
// width x height 8-bit pixels into `frame` (kFrameWidth x kFrameHeight);
// what lies off the screen is 0.
void CopyFrame(const uint8_t* screen, int32_t width, int32_t height, Point origin,
               uint8_t* frame);

// 8-bit values as RGB, three bytes each, through the hardware slots.
std::vector<uint8_t> SlotsToRgb(const std::vector<uint8_t>& values, const PaletteEntry* entries);

// Points `slot` at `object`, holding one reference to it and none to what
// the slot held before (either may be null, or both the same).
template <class T>
void HoldRef(T*& slot, T* object) {
  if (object) object->AddRef();
  if (slot) slot->Release();
  slot = object;
}

// A palette keeps its own copy of the 256 entries it was made with.
class CopiedPalette final : public PaletteObject {
 public:
  explicit CopiedPalette(const PaletteEntry entries[256]) { std::copy_n(entries, 256, entries_); }
  const PaletteEntry* Entries() const override { return entries_; }

 private:
  PaletteEntry entries_[256];
};

// A clipper only remembers its window; the surfaces look it up at each copy.
class WindowClipper final : public Clipper {
 public:
  int32_t SetWindow(WindowHandle window) override {
    window_ = window;
    return S_OK;
  }
  WindowHandle Window() const override { return window_; }

 private:
  WindowHandle window_ = 0;
};

}  // namespace platform
