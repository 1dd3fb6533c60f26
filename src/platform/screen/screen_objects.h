// The 8-bit screen objects of a backend on a real desktop: the virtual
// screen (primary surface), off-screen surfaces, clipper, palette and the
// screen device. What needs the window system goes through ScreenHost, so
// the copy and clipping rules are the same on every such backend and run
// without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace platform {

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // A window's client area in screen coordinates; false when there is none.
  virtual bool ClientScreenRect(WindowHandle window, Rect* rect) = 0;
  // The desktop's real size and depth (the mode RestoreDisplayMode returns to).
  virtual void DesktopMode(int32_t* width, int32_t* height, int32_t* bits) = 0;
  // The virtual screen changed size (the state is already resized).
  virtual void DisplayModeChanged() = 0;
  virtual int32_t WaitForVerticalBlank() = 0;
  virtual void Flush() = 0;
};

// The virtual screen, shared by the device, every primary surface object and
// the presenter. host is cleared when the backend shuts down, so objects the
// program still holds then stay safe to call.
struct ScreenState {
  ScreenHost* host = nullptr;
  int32_t width = 0, height = 0, bits = 32;
  std::vector<uint8_t> pixels;  // width x height, pitch = width
  Rect dirty;                   // changed since the presenter last looked
  std::vector<uint8_t> rowDirty;  // per row: changed since the presenter last looked
  Rect content;  // all that was written since the last resize; the rest is black
  // Where the last whole 640 x 480 frame was copied to: the window layer may
  // centre it in a larger client area. Unknown again after a resize.
  Point frameOrigin;
  bool frameOriginKnown = false;
  PaletteObject* palette = nullptr;  // attached to the primary surface (one reference)
  const void* paletteOwner = nullptr;  // the primary surface object that attached it
  uint64_t paletteVersion = 0;         // bumped at every attach or detach

  void Resize(int32_t newWidth, int32_t newHeight);
  void MarkDirty(const Rect& r);
  void ClearDirty();
  void SetPalette(PaletteObject* p, const void* owner);
};

// Clips a same-size copy of src to dst so that src stays inside srcBounds and
// dst inside dstClip, keeping the two aligned. False when nothing is left.
bool ClipCopy(Rect* dst, Rect* src, const Rect& dstClip, const Rect& srcBounds);

Rect Union(const Rect& a, const Rect& b);

// The changed rows of a rectangle of the screen as runs (clean gaps of up to
// rowGap rows are taken in), each as wide as the changed columns.
void ChangedRuns(const ScreenState& screen, const Rect& within, int32_t rowGap,
                 std::vector<Rect>* runs);

// RGBA of all 256 hardware slots: 0 black, 255 white, 1..9 and 246..254 the
// customary fixed colours, 10..245 palette entries 0..235 (black with none).
void BuildSlotColours(const PaletteEntry* entries, uint8_t rgba[256 * 4]);

// The screen device over a shared virtual screen.
ScreenDevice* NewScreenDevice(std::shared_ptr<ScreenState> state);

}  // namespace platform
