/*
 * Turns the page's KeyboardEvent.code strings and mouse button numbers into the game's key codes.
 * Letters, top-row digits, numpad digits and F1 to F12 are worked out from the string. Every other
 * key is looked up in a fixed table, and unknown keys give 0.
 */
#include "platform/web/key_map.h"

namespace platform::web {

namespace {

// Pairs one KeyboardEvent.code with the code returned for it.
struct Pair {
  std::string_view code;
  uint8_t vk;
};

// Layout-independent: the codes name the key's place on a US keyboard, which
// is the layout the game's key names follow.
constexpr Pair kKeys[] = {
    {"Enter", 13},         {"NumpadEnter", 13},  {"Escape", 27},
    {"Backspace", 8},      {"Tab", 9},           {"Space", 32},
    {"Minus", 189},        {"Equal", 187},       {"BracketLeft", 219},
    {"BracketRight", 221}, {"Backslash", 220},   {"Semicolon", 186},
    {"Quote", 222},        {"Backquote", 192},   {"Comma", 188},
    {"Period", 190},       {"Slash", 191},       {"CapsLock", 20},
    {"PrintScreen", 44},   {"ScrollLock", 145},  {"Pause", 19},
    {"Insert", 45},        {"Home", 36},         {"PageUp", 33},
    {"Delete", 46},        {"End", 35},          {"PageDown", 34},
    {"ArrowRight", 39},    {"ArrowLeft", 37},    {"ArrowDown", 40},
    {"ArrowUp", 38},       {"NumLock", 144},     {"NumpadDivide", 111},
    {"NumpadMultiply", 106}, {"NumpadSubtract", 109}, {"NumpadAdd", 107},
    {"NumpadDecimal", 110}, {"IntlBackslash", 226}, {"ContextMenu", 93},
    {"ShiftLeft", 16},     {"ShiftRight", 16},   {"ControlLeft", 17},
    {"ControlRight", 17},  {"AltLeft", 18},      {"AltRight", 18},
    {"MetaLeft", 91},      {"MetaRight", 92},
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// "F1".."F12" to 1..12, 0 otherwise.
int FunctionKey(std::string_view s) {
  // Accepts "F1" to "F9", and "F10" to "F12" after checking the second digit. "F0", "F01" and
  // "F13" all give 0.
  if (s.size() < 2 || s.size() > 3 || s[0] != 'F' || !Digit(s[1]) || s[1] == '0') return 0;
  if (s.size() == 2) return s[1] - '0';
  if (!Digit(s[2])) return 0;
  int n = (s[1] - '0') * 10 + (s[2] - '0');
  return n <= 12 ? n : 0;
}

}  // namespace

uint8_t VirtualKeyFromCode(std::string_view code) {
  constexpr std::string_view kKey = "Key", kDigit = "Digit", kNumpad = "Numpad";
  // "KeyQ" gives 'Q', which is 81. Lowercase or other trailing characters give 0.
  if (code.size() == kKey.size() + 1 && code.starts_with(kKey)) {
    char c = code.back();
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c) : 0;
  }
  // "Digit7" gives the character '7', which is 55.
  if (code.size() == kDigit.size() + 1 && code.starts_with(kDigit))
    return Digit(code.back()) ? static_cast<uint8_t>(code.back()) : 0;
  // "Numpad7" gives 96 + 7 = 103. "NumpadEnter" has the wrong length for this check, so it goes on
  // to the table.
  if (code.size() == kNumpad.size() + 1 && code.starts_with(kNumpad))
    return Digit(code.back()) ? static_cast<uint8_t>(96 + (code.back() - '0')) : 0;
  // "F5" gives 111 + 5 = 116.
  if (int f = FunctionKey(code)) return static_cast<uint8_t>(111 + f);
  // The table is searched in order, and the first pair whose code matches wins.
  for (const Pair& p : kKeys)
    if (p.code == code) return p.vk;
  return 0;
}

uint8_t VirtualKeyFromMouseButton(int button) {
  switch (button) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 2;
    default: return 0;
  }
}

}  // namespace platform::web
