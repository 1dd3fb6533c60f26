#include "platform/input/gamepad_reading.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int32_t kRest = 32767;

// -1..1 onto 0..65535: both ends reach the raw range's ends.
uint32_t ToRaw(double v) {
  long raw = kRest + std::lround(v * 32768.0);
  return static_cast<uint32_t>(std::clamp<long>(raw, 0, 65535));
}

}  // namespace

JoystickPosition PadPosition(const PadState& pad, int32_t deadzonePercent) {
  double x = std::max(-1.0, pad.leftX / 32767.0);
  double y = std::max(-1.0, pad.leftY / 32767.0);
  double dead = std::clamp(deadzonePercent, 0, 99) / 100.0;
  // Radial, so a stick resting off-centre on both axes is still at rest,
  // and pushing it up a little does not leak into the steering.
  double r = std::hypot(x, y);
  double sx = 0.0, sy = 0.0;
  if (r > dead) {
    double scaled = std::min(1.0, (r - dead) / (1.0 - dead));
    sx = x / r * scaled;
    sy = y / r * scaled;
  }
  if (pad.dpadRight != pad.dpadLeft) sx = pad.dpadRight ? 1.0 : -1.0;

  JoystickPosition p;
  p.x = ToRaw(sx);
  p.y = ToRaw(sy);
  p.buttons = pad.fireButtons;
  if (pad.leftTrigger >= kTriggerFires) p.buttons |= kLeftTriggerBit;
  if (pad.rightTrigger >= kTriggerFires) p.buttons |= kRightTriggerBit;
  return p;
}

}  // namespace platform
