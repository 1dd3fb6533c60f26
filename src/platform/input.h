// The player's devices: the keyboard, the mouse pointer and joystick 0.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

struct JoystickCaps {
  uint32_t xMin = 0, xMax = 65535;
};
struct JoystickPosition {
  uint32_t x = 32767, y = 32767;
  uint32_t buttons = 0;  // bit n set while button n is down
};

class InputService {
 public:
  virtual ~InputService() = default;

  // Keyboard: one byte per virtual-key code, bit 7 while down. Shift, Ctrl
  // and Alt (16, 17, 18) for either side; mouse buttons as 1, 2 and 4.
  virtual void GetKeyboardState(uint8_t state[256]) = 0;
  virtual bool AsyncKeyDown(int32_t virtualKey) = 0;  // the live state, not a snapshot
  // US layout, unshifted, letters as capitals; 0 for keys without a character.
  uint32_t KeyToChar(uint32_t virtualKey) const;

  // The pointer.
  virtual int32_t ShowCursor(bool show) = 0;     // returns the new display counter
  virtual bool ClipCursor(const Rect* screenRect) = 0;  // null frees it
  virtual bool SetCursorPos(int32_t x, int32_t y) = 0;  // screen coordinates
  virtual bool GetCursorPos(Point* screenPoint) = 0;

  // Joystick 0.
  virtual bool JoystickGetCaps(JoystickCaps* caps) = 0;
  virtual bool JoystickGetPosition(JoystickPosition* position) = 0;

  // Watching a recording: keys, pointer and sticks are the watcher's, not the
  // run's, and must reach neither the program nor a dialog it shows. Closing
  // the window still counts.
  virtual void IgnoreDeviceInput(bool ignore) { (void)ignore; }
};

}  // namespace platform
