// The page's events: keyboard and mouse through html5.h, the Gamepad API,
// pointer lock, the fullscreen API and the page's visibility.
#pragma once

#include <cstdint>

namespace platform::web {
class WebPlatform;
}

namespace platform::web::page_input {

void Install(WebPlatform* target);
void Uninstall();

// The pointer over the canvas shows while the game's cursor counter is >= 0.
void ShowPointer(bool show);
// Pointer lock holds the pointer while the game confines its cursor. A
// request made outside a user's event waits for the next one.
void LockPointer(bool lock);

// The first gamepad: X from the left stick or the D-pad as 0..65535 (the
// page setting gamepad_deadzone reads as centred), a bit per button.
// Start has a bit of its own, apart from the fire buttons' (the triggers
// take the top two).
constexpr uint32_t kStartButton = 1u << 29;
struct Gamepad {
  uint32_t x = 32767;
  uint32_t buttons = 0;
};
bool ReadGamepad(Gamepad* pad);  // false without a gamepad

}  // namespace platform::web::page_input
