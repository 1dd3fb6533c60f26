// Joystick 0 of the Win32 backend: the first XInput gamepad (left stick or
// D-pad steer, the face buttons, shoulders and triggers fire, Start is ESC),
// else the first joystick of the classic joystick API (its X axis steers,
// every button fires). Plugged in or out at any time.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace platform::win32 {

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Reads the devices (at most once a millisecond).
  void Update(uint32_t nowMs);
  bool Present() const { return present_; }
  JoystickPosition Position(int32_t deadzonePercent) const;
  bool StartButtonDown() const { return start_; }

 private:
  void* xinput_ = nullptr;  // the library, when there is one
  void* getState_ = nullptr;
  bool present_ = false, start_ = false;
  bool pad_ = false;  // an XInput gamepad, not a plain joystick
  int16_t leftX_ = 0, leftY_ = 0;
  uint8_t leftTrigger_ = 0, rightTrigger_ = 0;
  uint16_t buttons_ = 0;
  uint32_t joyX_ = 32767, joyButtons_ = 0;
  uint32_t joyMin_ = 0, joyMax_ = 65535;
  uint32_t lastMs_ = 0;
  bool read_ = false;
  uint32_t joystickRetryMs_ = 0;
};

}  // namespace platform::win32
