// The keyboard snapshot: codes shared by several keys, repeats, quick taps,
// other devices' keys and mouse buttons.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/input/keyboard_state.h"

namespace platform {
namespace {

class KeyboardStateTest : public ::testing::Test {
 protected:
  uint8_t Byte(uint8_t vk) {
    uint8_t state[256];
    keys.Snapshot(state);
    return state[vk];
  }
  KeyboardState keys;
};

TEST_F(KeyboardStateTest, SnapshotSetsBitSevenWhileDown) {
  keys.Key(4, 65, true);  // A
  EXPECT_EQ(Byte(65), 0x80);
  keys.Key(4, 65, false);
  EXPECT_EQ(Byte(65), 0);
}

TEST_F(KeyboardStateTest, SharedCodeStaysDownUntilTheLastKeyIsReleased) {
  keys.Key(225, 16, true);  // left Shift
  keys.Key(229, 16, true);  // right Shift
  keys.Key(225, 16, false);
  EXPECT_EQ(Byte(16), 0x80);
  keys.Key(229, 16, false);
  EXPECT_EQ(Byte(16), 0);
  // Both Enter keys likewise.
  keys.Key(40, 13, true);
  keys.Key(88, 13, true);
  keys.Key(88, 13, false);
  EXPECT_TRUE(keys.IsDown(13));
}

TEST_F(KeyboardStateTest, RepeatedEventsDoNotCountTwice) {
  keys.Key(224, 17, true);  // left Ctrl, twice (a repeat that slipped through)
  keys.Key(224, 17, true);
  keys.Key(224, 17, false);
  EXPECT_FALSE(keys.IsDown(17));
  keys.Key(226, 18, false);  // a release never pressed
  EXPECT_FALSE(keys.IsDown(18));
}

TEST_F(KeyboardStateTest, QuickTapIsShownByOneSnapshot) {
  keys.Key(4, 65, true);  // A pressed and released between two looks
  keys.Key(4, 65, false);
  EXPECT_FALSE(keys.IsDown(65));  // the live state knows better
  EXPECT_EQ(Byte(65), 0x80);
  EXPECT_EQ(Byte(65), 0);
  // A press that was seen goes up with its release.
  keys.Key(4, 65, true);
  EXPECT_EQ(Byte(65), 0x80);
  keys.Key(4, 65, false);
  EXPECT_EQ(Byte(65), 0);
  // Focus lost drops a tap nobody saw.
  keys.Key(5, 66, true);
  keys.Key(5, 66, false);
  keys.Clear();
  EXPECT_EQ(Byte(66), 0);
}

// A gamepad's Start is ESC: the key and the button hold it down together.
TEST_F(KeyboardStateTest, DeviceKeySharesTheCodeWithTheKeyboard) {
  keys.Key(41, 27, true);  // Escape
  keys.DeviceKey(27, true);
  keys.Key(41, 27, false);
  EXPECT_EQ(Byte(27), 0x80);
  keys.DeviceKey(27, true);  // still held, polled again
  keys.DeviceKey(27, false);
  EXPECT_EQ(Byte(27), 0);
  keys.DeviceKey(27, false);  // a release never pressed
  keys.Key(41, 27, true);
  EXPECT_EQ(Byte(27), 0x80);
}

TEST_F(KeyboardStateTest, MouseButtonsShowInTheSnapshot) {
  keys.Button(2, 4, true);  // middle
  EXPECT_EQ(Byte(4), 0x80);
  keys.Button(2, 4, false);
  EXPECT_EQ(Byte(4), 0);
}

// What a key gives can change while it is held (the layout, a modifier): its
// release still lets go of the code it went down with.
TEST_F(KeyboardStateTest, AKeyReleasesTheCodeItWentDownWith) {
  keys.Key(30, 65, true);
  keys.Key(30, 66, false);
  EXPECT_FALSE(keys.IsDown(65));
  EXPECT_FALSE(keys.IsDown(66));
  // A key without a code holds nothing, and its release lets go of nothing.
  keys.Key(30, 65, true);
  keys.Key(31, 0, true);
  keys.Key(31, 0, false);
  EXPECT_TRUE(keys.IsDown(65));
}

TEST_F(KeyboardStateTest, ClearReleasesEverything) {
  keys.Key(44, 32, true);
  keys.Button(1, 1, true);
  keys.Clear();
  EXPECT_EQ(Byte(32), 0);
  EXPECT_EQ(Byte(1), 0);
  // And a key pressed again after the clear counts from zero.
  keys.Key(44, 32, true);
  EXPECT_EQ(Byte(32), 0x80);
  keys.Key(44, 32, false);
  EXPECT_EQ(Byte(32), 0);
}

}  // namespace
}  // namespace platform
