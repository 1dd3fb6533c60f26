// The OpenGL context the presenter and the dialog painter draw with: SDL's
// own on a window made for OpenGL, or one made here over the X window of a
// window SDL made without it. Loading the GL driver and its shader compiler
// takes a tenth of a second or more, and on X the first frame need not wait
// for it: the window starts without OpenGL and gets its context afterwards.
#pragma once

#include <string>

struct SDL_Window;

namespace platform::sdl {

class GlWindow {
 public:
  GlWindow() = default;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  ~GlWindow() { Destroy(); }

  // A 3.3 core context from SDL, on a window created with SDL_WINDOW_OPENGL.
  bool CreateSdl(SDL_Window* window, std::string* error);
  // A 3.3 core context in the visual of the X window behind a window
  // created without SDL_WINDOW_OPENGL.
  bool CreateX(SDL_Window* window, std::string* error);
  bool Ready() const { return sdl_ != nullptr || glx_ != nullptr; }
  void Destroy();

  void MakeCurrent();
  void Swap();
  void DrawableSize(int* width, int* height);
  // Adaptive vsync where offered (a late frame tears instead of waiting a
  // whole refresh), else plain vsync; none when asked. True when the swaps
  // now wait for the monitor.
  bool SetVsync(bool wanted);

  // The SDL context, for the dialog painter's SDL glue (null for X).
  void* SdlContext() const { return sdl_; }

 private:
  SDL_Window* window_ = nullptr;
  void* sdl_ = nullptr;
  // X side: the display, window and context.
  void* display_ = nullptr;
  unsigned long xWindow_ = 0;
  void* glx_ = nullptr;
};

}  // namespace platform::sdl
