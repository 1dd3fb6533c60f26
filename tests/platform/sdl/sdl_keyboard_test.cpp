// Keyboard translation of the SDL backend: physical keys to the codes the
// settings file stores.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/key_map.h"

namespace platform::sdl {
namespace {

// Scancodes are USB usage numbers; the names say which key each one is.
TEST(SdlKeyMap, PhysicalKeysGiveTheStoredCodes) {
  // Each row pairs a key's name, used only in the failure message, with its USB scancode and the
  // one-byte code expected back.
  struct Case {
    const char* key;
    int scancode;
    // Both Enter keys give 13, and left and right Ctrl, Shift and Alt share one code each, so the
    // stored code cannot tell which side was pressed.
    uint8_t vk;
  } cases[] = {
      {"A", 4, 65},          {"Z", 29, 90},          {"1", 30, 49},
      {"9", 38, 57},         {"0", 39, 48},          {"Enter", 40, 13},
      {"Escape", 41, 27},    {"Backspace", 42, 8},   {"Tab", 43, 9},
      {"Space", 44, 32},     {"-", 45, 189},         {"=", 46, 187},
      {"[", 47, 219},        {"]", 48, 221},         {"\\", 49, 220},
      {";", 51, 186},        {"'", 52, 222},         {"`", 53, 192},
      {",", 54, 188},        {".", 55, 190},         {"/", 56, 191},
      {"F1", 58, 112},       {"F12", 69, 123},       {"Insert", 73, 45},
      {"Home", 74, 36},      {"Page Up", 75, 33},    {"Delete", 76, 46},
      {"End", 77, 35},       {"Page Down", 78, 34},  {"Right", 79, 39},
      {"Left", 80, 37},      {"Down", 81, 40},       {"Up", 82, 38},
      {"KP /", 84, 111},     {"KP *", 85, 106},      {"KP -", 86, 109},
      {"KP +", 87, 107},     {"KP Enter", 88, 13},   {"KP 1", 89, 97},
      {"KP 9", 97, 105},     {"KP 0", 98, 96},       {"KP .", 99, 110},
      {"Left Ctrl", 224, 17}, {"Left Shift", 225, 16}, {"Left Alt", 226, 18},
      {"Right Ctrl", 228, 17}, {"Right Shift", 229, 16}, {"Right Alt", 230, 18},
  };
  // EXPECT rather than ASSERT, so one run reports every wrong row, each tagged with its key's
  // name.
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << c.key;
}

// Zero stands for no code, both for a scancode without one and for values beyond either end of the
// range.
TEST(SdlKeyMap, UnknownAndOutOfRangeScancodesHaveNoCode) {
  EXPECT_EQ(VirtualKeyFromScancode(0), 0);
  EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
  EXPECT_EQ(VirtualKeyFromScancode(100000), 0);
}

// Button 2 gives 4 and button 3 gives 2, so the middle and right codes are not in button order; a
// fourth button has no code.
TEST(SdlKeyMap, MouseButtonsAreCodesOneTwoAndFour) {
  EXPECT_EQ(VirtualKeyFromMouseButton(1), 1);  // left
  EXPECT_EQ(VirtualKeyFromMouseButton(3), 2);  // right
  EXPECT_EQ(VirtualKeyFromMouseButton(2), 4);  // middle
  EXPECT_EQ(VirtualKeyFromMouseButton(4), 0);
}

}  // namespace
}  // namespace platform::sdl
