// The 8-bit screen: a device that makes the primary surface, off-screen
// surfaces, palettes and clippers, and paces the frames.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// 256 palette entries as the display object hands them over.
struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Shows palette entry e at hardware slot e + 10. Slots 0..9 and 246..255 are
// the fixed colours (0 black, 255 white).
class PaletteObject : public RefCounted {
 public:
  virtual const PaletteEntry* Entries() const = 0;  // 256 entries
};

// Ties copies into the primary surface to a window's visible client area.
class Clipper : public RefCounted {
 public:
  virtual int32_t SetWindow(WindowHandle window) = 0;
  virtual WindowHandle Window() const = 0;
};

// An 8-bit surface: the primary surface (the whole screen) or an off-screen
// plain surface in system memory whose pitch equals its width.
class Surface : public RefCounted {
 public:
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t Lock(uint8_t** bits, int32_t* pitch) = 0;
  virtual int32_t Unlock() = 0;
  virtual int32_t Restore() = 0;
  // Unscaled copy of srcRect of src to dstRect of this surface (same size),
  // clipped to the screen and, on the primary surface, to the clipper's window.
  virtual int32_t Blt(const Rect& dstRect, Surface* src, const Rect& srcRect) = 0;
  virtual int32_t SetPalette(PaletteObject* palette) = 0;  // null detaches
  virtual int32_t SetClipper(Clipper* clipper) = 0;
};

enum : uint32_t { kCoopNormal = 8, kCoopExclusive = 0x13 };

class ScreenDevice : public RefCounted {
 public:
  virtual int32_t SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
  virtual int32_t GetDisplayMode(int32_t* width, int32_t* height, int32_t* bits) = 0;
  // Virtual modes: the monitor's real mode never changes; the screen size the
  // program sees follows the mode it asked for.
  virtual int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bits) = 0;
  virtual int32_t RestoreDisplayMode() = 0;
  virtual int32_t CreatePrimarySurface(Surface** out) = 0;
  virtual int32_t CreateSurface(int32_t width, int32_t height, Surface** out) = 0;
  virtual int32_t CreatePalette(const PaletteEntry entries[256], PaletteObject** out) = 0;
  virtual int32_t CreateClipper(Clipper** out) = 0;
  // Returns when the next vertical blank begins (a fixed 60 Hz pace), and
  // counts it (VerticalBlanks).
  int32_t WaitForVerticalBlank();
  // The copies of one present are done: show the primary surface.
  virtual void Flush() = 0;

 protected:
  // The backend's wait for the next vertical blank.
  virtual int32_t WaitForBlank() = 0;
};

// The vertical blanks every screen device of the run has waited for, the
// frame a recording stamps each read with; from 0 again when a backend is
// installed.
int64_t VerticalBlanks();
void ResetVerticalBlanks();

class ScreenService {
 public:
  virtual ~ScreenService() = default;
  // Failure (no screen) returns a negative status and null.
  virtual int32_t CreateScreenDevice(ScreenDevice** out) = 0;
};

}  // namespace platform
