// Keyboard translation of the SDL backend: physical keys to the codes the
// settings file stores, and the snapshot the game polls.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/key_map.h"

namespace platform::sdl {
namespace {

// Scancodes are USB usage numbers; the names say which key each one is.
TEST(SdlKeyMap, PhysicalKeysGiveTheStoredCodes) {
  struct Case {
    const char* key;
    int scancode;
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
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << c.key;
}

TEST(SdlKeyMap, UnknownAndOutOfRangeScancodesHaveNoCode) {
  EXPECT_EQ(VirtualKeyFromScancode(0), 0);
  EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
  EXPECT_EQ(VirtualKeyFromScancode(100000), 0);
}

TEST(SdlKeyMap, MouseButtonsAreCodesOneTwoAndFour) {
  EXPECT_EQ(VirtualKeyFromMouseButton(1), 1);  // left
  EXPECT_EQ(VirtualKeyFromMouseButton(3), 2);  // right
  EXPECT_EQ(VirtualKeyFromMouseButton(2), 4);  // middle
  EXPECT_EQ(VirtualKeyFromMouseButton(4), 0);
}

class SdlKeyboardStateTest : public ::testing::Test {
 protected:
  uint8_t Byte(uint8_t vk) {
    uint8_t state[256];
    keys.Snapshot(state);
    return state[vk];
  }
  KeyboardState keys;
};

TEST_F(SdlKeyboardStateTest, SnapshotSetsBitSevenWhileDown) {
  keys.Key(4, true);  // A
  EXPECT_EQ(Byte(65), 0x80);
  keys.Key(4, false);
  EXPECT_EQ(Byte(65), 0);
}

TEST_F(SdlKeyboardStateTest, SharedCodeStaysDownUntilTheLastKeyIsReleased) {
  keys.Key(225, true);  // left Shift
  keys.Key(229, true);  // right Shift
  keys.Key(225, false);
  EXPECT_EQ(Byte(16), 0x80);
  keys.Key(229, false);
  EXPECT_EQ(Byte(16), 0);
  // Both Enter keys likewise.
  keys.Key(40, true);
  keys.Key(88, true);
  keys.Key(88, false);
  EXPECT_TRUE(keys.IsDown(13));
}

TEST_F(SdlKeyboardStateTest, RepeatedEventsDoNotCountTwice) {
  keys.Key(224, true);  // left Ctrl, twice (a repeat that slipped through)
  keys.Key(224, true);
  keys.Key(224, false);
  EXPECT_FALSE(keys.IsDown(17));
  keys.Key(226, false);  // a release never pressed
  EXPECT_FALSE(keys.IsDown(18));
}

TEST_F(SdlKeyboardStateTest, QuickTapIsShownByOneSnapshot) {
  keys.Key(4, true);  // A pressed and released between two looks
  keys.Key(4, false);
  EXPECT_FALSE(keys.IsDown(65));  // the live state knows better
  EXPECT_EQ(Byte(65), 0x80);
  EXPECT_EQ(Byte(65), 0);
  // A press that was seen goes up with its release.
  keys.Key(4, true);
  EXPECT_EQ(Byte(65), 0x80);
  keys.Key(4, false);
  EXPECT_EQ(Byte(65), 0);
  // Focus lost drops a tap nobody saw.
  keys.Key(5, true);
  keys.Key(5, false);
  keys.Clear();
  EXPECT_EQ(Byte(66), 0);
}

// A gamepad's Start is ESC: the key and the button hold it down together.
TEST_F(SdlKeyboardStateTest, DeviceKeySharesTheCodeWithTheKeyboard) {
  keys.Key(41, true);  // Escape
  keys.DeviceKey(27, true);
  keys.Key(41, false);
  EXPECT_EQ(Byte(27), 0x80);
  keys.DeviceKey(27, true);  // still held, polled again
  keys.DeviceKey(27, false);
  EXPECT_EQ(Byte(27), 0);
  keys.DeviceKey(27, false);  // a release never pressed
  keys.Key(41, true);
  EXPECT_EQ(Byte(27), 0x80);
}

TEST_F(SdlKeyboardStateTest, MouseButtonsShowInTheSnapshot) {
  keys.MouseButton(2, true);  // middle
  EXPECT_EQ(Byte(4), 0x80);
  keys.MouseButton(2, false);
  EXPECT_EQ(Byte(4), 0);
}

TEST_F(SdlKeyboardStateTest, ClearReleasesEverything) {
  keys.Key(44, true);
  keys.MouseButton(1, true);
  keys.Clear();
  EXPECT_EQ(Byte(32), 0);
  EXPECT_EQ(Byte(1), 0);
  // And a key pressed again after the clear counts from zero.
  keys.Key(44, true);
  EXPECT_EQ(Byte(32), 0x80);
  keys.Key(44, false);
  EXPECT_EQ(Byte(32), 0);
}

}  // namespace
}  // namespace platform::sdl
