// The page's keys and mouse buttons as the game's virtual-key codes. Plain
// C++ so that the table is tested on every build.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::web {

// KeyboardEvent.code ("KeyA", "Digit1", "ArrowLeft", ...) to the code the
// settings record stores; 0 for keys the game has no code for. Left and right
// modifiers both give the side-less code (16, 17, 18).
uint8_t VirtualKeyFromCode(std::string_view code);

// MouseEvent.button (0 left, 1 middle, 2 right) to 1, 4 and 2; 0 otherwise.
uint8_t VirtualKeyFromMouseButton(int button);

}  // namespace platform::web
