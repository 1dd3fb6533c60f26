// Keyboard translation for the SDL backend: physical keys (SDL scancodes,
// which are USB usage numbers) to the virtual-key codes the game stores in
// its settings.
#pragma once

#include <cstdint>

namespace platform::sdl {

constexpr int kScancodes = 512;

// 0 for keys without a code.
uint8_t VirtualKeyFromScancode(int scancode);
// PrintScreen and F12 take screenshots; the game never sees them.
bool IsScreenshotScancode(int scancode);
// SDL button numbers: 1 left, 2 middle, 3 right. 0 for the others.
uint8_t VirtualKeyFromMouseButton(int button);

}  // namespace platform::sdl
