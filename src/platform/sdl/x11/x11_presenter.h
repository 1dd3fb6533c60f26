// Shows the 8-bit virtual screen without OpenGL: the changed rows are
// mapped through the palette into a shared-memory image and put into the
// window by the X server. On the software renderers most desktops without a
// GPU driver fall back to, drawing the frame as a textured quad costs several
// times what the rest of the game does; this costs a palette lookup per
// changed pixel. Whole-number scales only: the stretched mode, dialogs and
// screenshots go through OpenGL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen/screen_objects.h"
#include "platform/screen/view_scaling.h"

struct SDL_Window;

namespace platform::sdl {

// Writes a rectangle of the screen, n x n image pixels per screen pixel,
// into a 32-bit image whose pixel (0, 0) shows screen pixel origin.
void ExpandRect(const ScreenState& screen, const Rect& r, const uint32_t colours[256], int32_t n,
                Point origin, uint32_t* image, int32_t imageStride);

class X11Presenter {
 public:
  X11Presenter() = default;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;
  ~X11Presenter() { Detach(); }

  // Binds to the window; false when it is not on a local X server with
  // shared images in a direct or true-colour visual.
  bool Attach(SDL_Window* window);
  void Detach();
  bool Attached() const { return display_ != nullptr; }

  // Something else drew into the window: the next Draw puts all of it.
  void Invalidate() { whole_ = true; }

  // Shows the source rectangle of the screen at n window pixels per screen
  // pixel with its top-left at (x, y), black around, in a window of the given
  // size. Only what changed since the last call is put, unless invalidated.
  // False when no image could be made: the presenter has let go.
  bool Draw(ScreenState& screen, const Rect& source, int32_t n, int32_t x, int32_t y,
            int32_t windowWidth, int32_t windowHeight);

 private:
  bool MakeImage(int32_t width, int32_t height);
  void FreeImage();
  void Put(int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t width, int32_t height);
  void Wait();

  void* display_ = nullptr;
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  void* gc_ = nullptr;
  int depth_ = 0;
  uint32_t masks_[3] = {};
  // The shared image holds the picture (not the black around it).
  void* image_ = nullptr;
  void* shmAddr_ = nullptr;
  void* segment_ = nullptr;  // the X server's handle on the shared memory
  bool pending_ = false;     // the server may still be reading the image
  bool whole_ = true;
  uint64_t paletteVersion_ = ~uint64_t{0};
  uint32_t colours_[256] = {};
  Rect shown_;
  Viewport quad_;
  int32_t windowWidth_ = 0, windowHeight_ = 0;
  std::vector<Rect> runs_;
};

}  // namespace platform::sdl
