// A key press or release as SDL's event queue would hold it from the
// keyboard, for the live tests that drive the backend under Xvfb.
#pragma once

#include <SDL.h>

namespace platform::live {

inline void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

}  // namespace platform::live
