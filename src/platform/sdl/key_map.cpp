/*
 * Translates SDL scancodes and mouse buttons to one-byte key values. A table indexed by scancode
 * is filled at compile time, first from the letter, digit, function-key and keypad ranges and then
 * from a list of single pairs. Lookups read it after a range check, and any scancode left unfilled
 * reads 0.
 */
#include "platform/sdl/key_map.h"

#include <SDL_mouse.h>
#include <SDL_scancode.h>

namespace platform::sdl {

namespace {

struct Pair {
  int scancode;
  uint8_t vk;
};

// These pairs are applied after the ranges, so any pair here overrides a range value. Some
// scancodes share a value, such as the left and right control keys, or Return and keypad Enter.
constexpr Pair kSpecial[] = {
    {SDL_SCANCODE_RETURN, 13},       {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},     {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},        {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},      {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},   {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},  {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},       {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},       {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},  {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},        {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},         {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},       {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},     {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},         {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},           {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},   {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},     {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_PERIOD, 110},   {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_APPLICATION, 93},  {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_LSHIFT, 16},       {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_LGUI, 91},         {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_RSHIFT, 16},       {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_RGUI, 92},
};

struct Table {
  uint8_t vk[kScancodes] = {};
  // Being constexpr, the whole table is computed at compile time, and entries that no step sets
  // stay 0.
  constexpr Table() {
    for (int i = 0; i < 26; ++i) vk[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // The scancodes run 1..9 then 0.
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    vk[SDL_SCANCODE_0] = '0';
    // For example, F3 is SDL_SCANCODE_F1 + 2, which gives 112 + 2 = 114. Keypad 1 to 9 give 97 to
    // 105, and keypad 0 comes from the pair list.
    for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(112 + i);
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(97 + i);
    for (const Pair& p : kSpecial) vk[p.scancode] = p.vk;
  }
};

constexpr Table kTable;

}  // namespace

uint8_t VirtualKeyFromScancode(int scancode) {
  // Negative or oversized codes return 0 without indexing the table, which is the same result as
  // an unmapped scancode inside the range.
  if (scancode < 0 || scancode >= kScancodes) return 0;
  return kTable.vk[scancode];
}

bool IsScreenshotScancode(int scancode) {
  return scancode == SDL_SCANCODE_PRINTSCREEN || scancode == SDL_SCANCODE_F12;
}

uint8_t VirtualKeyFromMouseButton(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    // Any button other than left, right and middle maps to 0.
    default: return 0;
  }
}

}  // namespace platform::sdl
