// What the backend asks of the X server itself, where SDL's requests go wrong
// under a window manager: pointer confinement at the client area's true
// place, the window manager's full-screen state, exact placement; and X
// errors that never end the program. Away from X11 it does nothing.
#pragma once

#include <SDL.h>

namespace platform::sdl {

class X11Window {
 public:
  // Binds to SDL's X connection and window; false away from X11.
  bool Attach(SDL_Window* window);
  bool Attached() const { return display_ != nullptr; }

  // No X error ends the program: each is logged and the program goes on.
  // A broken connection marks the display lost and asks the program to
  // close, so that it can still save what it has.
  static void InstallErrorHandlers();
  static bool DisplayLost();

  // Whether a window manager runs that offers the full-screen state.
  bool WindowManagerFullScreen();
  // The client area's top-left on the screen.
  bool ClientOrigin(int* x, int* y);
  // Moves the window until its client area's top-left is at (x, y),
  // whatever the window manager's frame adds; false if it never got there.
  bool MoveClientTo(int x, int y);
  // Holds the pointer to a rectangle of the client area (window
  // coordinates), moving it inside first; null frees it.
  void Confine(const SDL_Rect* rect);

 private:
  void ReleaseBarriers();

  void* display_ = nullptr;
  unsigned long window_ = 0, root_ = 0;
  unsigned long barriers_[4] = {};
  int barrierCount_ = 0;
};

// While it lives, the X errors of the requests made go here instead of the
// usual handler: for a request the server may refuse and the program can do
// without (a shared segment, a context). Not for use across threads.
class XErrorTrap {
 public:
  explicit XErrorTrap(void* display);  // syncs first: earlier errors are not ours
  ~XErrorTrap();                        // syncs, and puts the usual handler back
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // Syncs; whether any request since the trap was set failed.
  bool Caught();

 private:
  void* display_;
  void* usual_;
};

}  // namespace platform::sdl
