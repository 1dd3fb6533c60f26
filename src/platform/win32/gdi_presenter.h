// The frame through GDI: the 8-bit virtual screen as a device-independent
// bitmap with the palette's 256 colours, at a whole-number scale with the
// rows that changed only, or stretched over the window with its aspect kept.
// The black around the picture is drawn when the window asks for all of it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen/screen_objects.h"
#include "platform/screen/view_scaling.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

class GdiPresenter {
 public:
  // Draws `source` of the screen with its top left corner at (x, y) of the
  // window, each screen pixel n x n window pixels.
  void Draw(HDC dc, ScreenState& screen, const Rect& source, int32_t n, int32_t x, int32_t y,
            int32_t windowWidth, int32_t windowHeight);
  // The whole screen scaled into `view` (smoothly).
  void DrawStretched(HDC dc, ScreenState& screen, const Viewport& view, int32_t windowWidth,
                     int32_t windowHeight);
  // The next draw repaints the whole window (it was uncovered or moved).
  void Invalidate() { whole_ = true; }

 private:
  void TakePalette(const ScreenState& screen);
  void Blit(HDC dc, const ScreenState& screen, const Rect& rows, int32_t dx, int32_t dy,
            int32_t dw, int32_t dh);
  static void Bars(HDC dc, const Viewport& picture, int32_t windowWidth, int32_t windowHeight);

  struct Info {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info_{};
  uint64_t paletteVersion_ = ~uint64_t{0};
  bool whole_ = true;
  Rect shown_;
  Viewport picture_;
  int32_t windowWidth_ = -1, windowHeight_ = -1;
  std::vector<Rect> runs_;
};

}  // namespace platform::win32
