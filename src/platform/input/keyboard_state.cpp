/*
 * Every source of a press (a physical key, a mouse button, another device) remembers the code it
 * went down with and feeds Count, which keeps how many sources hold each code. Snapshot turns
 * those counts into the polled state. A code released before any snapshot showed it is latched, so
 * the next snapshot still reports it once; Snapshot then clears the latches and marks held codes
 * as seen.
 */
#include "platform/input/keyboard_state.h"

namespace platform {

void KeyboardState::Count(uint8_t virtualKey, bool down) {
  if (virtualKey == 0) return;
  if (down) {
    // Only the first source to hold a code starts a fresh press; a second Shift going down keeps
    // the seen mark of the first.
    if (counts_[virtualKey]++ == 0) seen_[virtualKey] = false;
  } else if (counts_[virtualKey] > 0 && --counts_[virtualKey] == 0) {
    // Example: a code that goes down and up between two snapshots leaves seen false, so it is
    // latched and the next snapshot still shows 0x80.
    if (!seen_[virtualKey]) latched_[virtualKey] = true;
  }
}

// A key releases the code it went down with, whatever it maps to now.
void KeyboardState::Key(int physicalKey, uint8_t virtualKey, bool down) {
  if (physicalKey < 0 || physicalKey >= kKeys) return;
  uint8_t& held = keyCode_[physicalKey];
  if (down) {
    if (held != 0 || virtualKey == 0) return;
    held = virtualKey;
    Count(virtualKey, true);
  } else if (held != 0) {
    Count(held, false);
    held = 0;
  }
}

void KeyboardState::Button(int button, uint8_t virtualKey, bool down) {
  if (button < 0 || button >= kButtons) return;
  uint8_t& held = buttonCode_[button];
  if (down) {
    if (held != 0 || virtualKey == 0) return;
    held = virtualKey;
    Count(virtualKey, true);
  } else if (held != 0) {
    Count(held, false);
    held = 0;
  }
}

void KeyboardState::DeviceKey(uint8_t virtualKey, bool down) {
  if (deviceDown_[virtualKey] == down) return;
  deviceDown_[virtualKey] = down;
  Count(virtualKey, down);
}

void KeyboardState::Clear() {
  keyCode_.fill(0);
  buttonCode_.fill(0);
  deviceDown_.fill(false);
  counts_.fill(0);
  seen_.fill(false);
  latched_.fill(false);
}

void KeyboardState::Snapshot(uint8_t state[256]) {
  for (int i = 0; i < 256; ++i) {
    state[i] = (counts_[i] || latched_[i]) ? 0x80 : 0;
    if (counts_[i]) seen_[i] = true;
    latched_[i] = false;
  }
}

}  // namespace platform
