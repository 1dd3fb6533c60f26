// What a gamepad's controls read as the game's joystick 0: the left stick's
// X through a radial dead zone, or the D-pad at full deflection, and a fire
// bit per face button, shoulder or pulled trigger.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace platform {

struct PadState {
  int16_t leftX = 0, leftY = 0;                // -32768..32767, right and down positive
  int16_t leftTrigger = 0, rightTrigger = 0;   // 0..32767
  bool dpadLeft = false, dpadRight = false;
  uint32_t fireButtons = 0;  // a bit per face or shoulder button held
};

// A trigger fires from a quarter of its travel: a released one may rest a
// little above 0.
constexpr int16_t kTriggerFires = 8192;
constexpr uint32_t kLeftTriggerBit = 1u << 30;
constexpr uint32_t kRightTriggerBit = 1u << 31;

// The joystick reading the game expects: X and Y as 0..65535 with 32767 at
// rest. The stick travel up to deadzonePercent of full deflection reads as
// centred; the rest is stretched over the whole range.
JoystickPosition PadPosition(const PadState& pad, int32_t deadzonePercent);

}  // namespace platform
