// The keyboard snapshot the game polls, as a backend keeps it from the keys
// and buttons it sees go down and up.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Which keys and buttons are down. Several physical keys can share one code
// (both Shift keys, both Enter keys), so a code stays down until the last of
// them is released. A press is shown by at least one snapshot even when the
// key came up again before anyone looked: the game polls snapshots, and a
// quick tap between two of them would otherwise never have happened.
class KeyboardState {
 public:
  // Physical keys are numbered by the backend (a scancode), 0 to kKeys - 1.
  static constexpr int kKeys = 512;
  static constexpr int kButtons = 8;

  // A physical key and the virtual-key code it gives (0: none).
  void Key(int physicalKey, uint8_t virtualKey, bool down);
  // A mouse button by the backend's number, and its code (1, 2 or 4).
  void Button(int button, uint8_t virtualKey, bool down);
  // A key's code held by another device: a gamepad's Start is ESC.
  void DeviceKey(uint8_t virtualKey, bool down);
  void Clear();  // focus lost: releases are never seen
  bool IsDown(uint8_t virtualKey) const { return counts_[virtualKey] != 0; }
  // The state to poll; it also marks the presses shown as seen.
  void Snapshot(uint8_t state[256]);

 private:
  void Count(uint8_t virtualKey, bool down);

  std::array<uint8_t, kKeys> keyCode_{};  // the code a key went down with, 0 while up
  std::array<uint8_t, kButtons> buttonCode_{};
  std::array<bool, 256> deviceDown_{};
  std::array<uint8_t, 256> counts_{};
  std::array<bool, 256> seen_{};     // down and shown by a snapshot since it went down
  std::array<bool, 256> latched_{};  // released unseen: shown once more as down
};

}  // namespace platform
