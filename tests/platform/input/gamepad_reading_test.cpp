// What a gamepad reads as the game's joystick 0: dead zone, stretch, D-pad
// and triggers.
#include <gtest/gtest.h>

#include "platform/input/gamepad_reading.h"

namespace platform {
namespace {

TEST(GamepadReading, StickThroughTheRadialDeadZone) {
  struct Case {
    const char* what;
    int16_t x, y;
    int32_t deadzone;
    uint32_t rawX, rawY;
  } cases[] = {
      {"at rest", 0, 0, 10, 32767, 32767},
      {"full right", 32767, 0, 10, 65535, 32767},
      {"full left", -32768, 0, 10, 0, 32767},
      {"one short of full left", -32767, 0, 10, 0, 32767},
      {"full down", 0, 32767, 10, 32767, 65535},
      {"drift on both axes, inside", 2500, -1500, 10, 32767, 32767},
      {"each axis inside, together outside", 3000, 3000, 10, 33526, 33526},
      {"just inside the edge of the zone", 3276, 0, 10, 32767, 32767},
      {"half-way past the zone is half deflection", 18022, 0, 10, 49151, 32767},
      {"full diagonal keeps its direction", 32767, 32767, 10, 55937, 55937},
      {"no zone: half is half", 16384, 0, 0, 49152, 32767},
      {"no zone: half left", -16384, 0, 0, 16382, 32767},
      {"largest zone swallows most of the travel", 29490, 0, 90, 32767, 32767},
      {"largest zone still reaches the end", 32767, 0, 90, 65535, 32767},
  };
  for (const Case& c : cases) {
    PadState pad;
    pad.leftX = c.x;
    pad.leftY = c.y;
    // A default PadState is relied on to have no buttons, triggers or D-pad set, so buttons must
    // read 0 for every stick case.
    JoystickPosition p = PadPosition(pad, c.deadzone);
    EXPECT_EQ(p.x, c.rawX) << c.what;
    EXPECT_EQ(p.y, c.rawY) << c.what;
    EXPECT_EQ(p.buttons, 0u) << c.what;
  }
}

// The D-pad forces full deflection whatever the stick does. With both directions held it gives way
// to the stick, which is why -32768 still reads 0 and a resting stick reads centre.
TEST(GamepadReading, DpadIsFullDeflectionOverTheStick) {
  struct Case {
    const char* what;
    bool left, right;
    int16_t stick;
    uint32_t rawX;
  } cases[] = {
      {"left against the stick", true, false, 32767, 0},
      {"right with a resting stick", false, true, 0, 65535},
      {"both: the stick decides", true, true, -32768, 0},
      {"both with a resting stick", true, true, 0, 32767},
  };
  for (const Case& c : cases) {
    PadState pad;
    pad.dpadLeft = c.left;
    pad.dpadRight = c.right;
    pad.leftX = c.stick;
    JoystickPosition p = PadPosition(pad, 10);
    EXPECT_EQ(p.x, c.rawX) << c.what;
    EXPECT_EQ(p.y, 32767u) << c.what;
  }
}

// Face buttons pass through as their own bits, and each trigger adds its bit once it reaches
// kTriggerFires; one below does not fire. The x check shows that the triggers never move the stick
// axis.
TEST(GamepadReading, ButtonsAndTriggersFire) {
  struct Case {
    const char* what;
    uint32_t buttons;
    int16_t left, right;
    uint32_t fire;
  } cases[] = {
      {"nothing", 0, 0, 0, 0},
      {"a face button", 1u << 2, 0, 0, 1u << 2},
      {"triggers resting a little pulled", 0, kTriggerFires - 1, 100, 0},
      {"left trigger pulled", 0, kTriggerFires, 0, kLeftTriggerBit},
      {"right trigger fully in", 0, 0, 32767, kRightTriggerBit},
      {"everything", 1u << 9, 32767, 32767, (1u << 9) | kLeftTriggerBit | kRightTriggerBit},
  };
  for (const Case& c : cases) {
    PadState pad;
    pad.fireButtons = c.buttons;
    pad.leftTrigger = c.left;
    pad.rightTrigger = c.right;
    JoystickPosition p = PadPosition(pad, 10);
    EXPECT_EQ(p.buttons, c.fire) << c.what;
    EXPECT_EQ(p.x, 32767u) << c.what;
  }
}

}  // namespace
}  // namespace platform
