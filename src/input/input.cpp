// Polled input: the keyboard snapshot taken at each pump, the joystick read
// straight from the platform, and the mouse as the display sees it.
#include "input/input.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/game_utils.h"
#include "display/screen.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

uint8_t KeySnapshot[256];
int32_t QuitRequested = 0;

namespace {

bool joystickAvailable = false;
int32_t joystickRange = 0;
int32_t joystickMin = 0;

struct KeyNameEntry {
  int32_t virtualKey;
  uint32_t stringId;
};

// Keys whose character is not printable, and the strings that name them.
constexpr KeyNameEntry kKeyNames[] = {
    {kKeyBack, 40},   {kKeyEscape, 41}, {kKeyDelete, 42}, {kKeyShift, 43},
    {kKeyControl, 44}, {kKeySpace, 45}, {kKeyTab, 46},    {kKeyReturn, 55},
    {kKeyLeft, 47},   {kKeyRight, 48},  {kKeyUp, 49},     {kKeyDown, 50},
};
constexpr uint32_t kUnknownKeyString = 51;

uint8_t CharOfKey(int32_t virtualKey) {
  return static_cast<uint8_t>(platform::Os().Input().KeyToChar(static_cast<uint32_t>(virtualKey)));
}

}  // namespace

void PumpMessages() {
  // The snapshot is taken first, so it reflects the messages handled up to
  // the previous pump.
  platform::Os().Input().GetKeyboardState(KeySnapshot);
  if (!gApplication) return;
  Status result;
  do {
    // While another application is active this blocks for a message and
    // answers S_FALSE: the game stands still here until it is back.
    result = gApplication->ProcessMessage(0);
  } while (result == S_FALSE);
  if (result == E_FAIL) QuitRequested = 1;
}

int32_t IsKeyDown(int32_t virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return (KeySnapshot[virtualKey] & 0x80) ? 1 : 0;
}

int32_t ShiftDown() { return IsKeyDown(kKeyShift); }

int32_t EscapeDown() { return IsKeyDown(kKeyEscape); }

int32_t FirstKeyDown(int32_t includeShift) {
  for (int32_t code = 3; code <= 255; ++code) {
    if (code == kKeyShift && !includeShift) continue;
    if (KeySnapshot[code] & 0x80) return code;
  }
  return -1;
}

uint8_t FirstKeyChar() {
  int32_t code = FirstKeyDown(0);
  if (code < 0) return 0;
  return CharOfKey(code);
}

int32_t BoundKeyDown() {
  int32_t code = FirstKeyDown(1);
  return (code == KeyLeft || code == KeyRight || code == KeyFire) ? 1 : 0;
}

int32_t SkipChordDown() {
  const platform::Platform& os = platform::Os();
  return (os.Input().AsyncKeyDown(kKeyShift) && os.Input().AsyncKeyDown(kKeyControl) &&
          os.Input().AsyncKeyDown(kKeyPrior))
             ? 1
             : 0;
}

void KeyName(int32_t virtualKey, char buffer[32]) {
  int32_t c = static_cast<int8_t>(CharOfKey(virtualKey));
  if (c >= 33) {  // printable, other than the space (a signed byte tops out at 127)
    buffer[0] = static_cast<char>(c);
    buffer[1] = '\0';
    return;
  }
  uint32_t id = kUnknownKeyString;
  for (const KeyNameEntry& entry : kKeyNames) {
    if (entry.virtualKey == virtualKey) {
      id = entry.stringId;
      break;
    }
  }
  LoadGameString(id, buffer, 32);
}

void JoystickDetect() {
  platform::JoystickCaps caps;
  platform::JoystickPosition position;
  const platform::Platform& os = platform::Os();
  if (os.Input().JoystickGetCaps(&caps) && os.Input().JoystickGetPosition(&position)) {
    joystickAvailable = true;
    joystickRange = static_cast<int32_t>(caps.xMax - caps.xMin);
    joystickMin = static_cast<int32_t>(caps.xMin);
  } else {
    joystickAvailable = false;
  }
}

int32_t ScaleJoystickX(int32_t raw, int32_t min, int32_t range) {
  if (range == 0) return 0;
  // Centred on the stick's real middle, so a range that does not start at 0
  // still reads 0 at rest. 64-bit so odd capabilities cannot overflow.
  int64_t offset = static_cast<int64_t>(raw) - min - range / 2;
  return static_cast<int32_t>((offset * 17) / range);
}

void JoystickRead(int32_t* x, int32_t* y) {
  platform::JoystickPosition position;
  if (joystickAvailable && platform::Os().Input().JoystickGetPosition(&position)) {
    *y = static_cast<int32_t>(position.y);
    *x = ScaleJoystickX(static_cast<int32_t>(position.x), joystickMin, joystickRange);
    return;
  }
  *x = 0;
  *y = 0;
  joystickAvailable = false;
}

int32_t JoystickFire() {
  platform::JoystickPosition position;
  if (joystickAvailable && platform::Os().Input().JoystickGetPosition(&position)) {
    return position.buttons != 0 ? 1 : 0;
  }
  joystickAvailable = false;
  return 0;
}

int32_t MouseButtonDown() { return gMouse ? gMouse->IsButtonDown() : 0; }

void MousePosition(Point* out) {
  *out = Point{};
  if (gMouse) gMouse->GetPosition(out);
}

void MoveMouse(int32_t x, int32_t y) {
  if (!gMouse) return;
  Point p{x, y};
  gMouse->SetPosition(&p);
}

void ResetInput() {
  std::fill(std::begin(KeySnapshot), std::end(KeySnapshot), uint8_t{0});
  QuitRequested = 0;
  joystickAvailable = false;
  joystickRange = 0;
  joystickMin = 0;
}
