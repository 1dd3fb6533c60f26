// Keyboard translation for the SDL backend: physical keys (SDL scancodes,
// which are USB usage numbers) to the virtual-key codes the game stores in
// its settings, and the snapshot the game polls.
#pragma once

#include <array>
#include <cstdint>

namespace platform::sdl {

// 0 for keys without a code.
uint8_t VirtualKeyFromScancode(int scancode);
// PrintScreen and F12 take screenshots; the game never sees them.
bool IsScreenshotScancode(int scancode);
// SDL button numbers: 1 left, 2 middle, 3 right. 0 for the others.
uint8_t VirtualKeyFromMouseButton(int button);

// Which keys and buttons are down. Several physical keys can share one code
// (both Shift keys, both Enter keys), so a code stays down until the last of
// them is released. A press is shown by at least one snapshot even when the
// key came up again before anyone looked: the game polls snapshots, and a
// quick tap between two of them would otherwise never have happened.
class KeyboardState {
 public:
  static constexpr int kScancodes = 512;

  void Key(int scancode, bool down);
  void MouseButton(int button, bool down);
  // A key's code held by another device: a gamepad's Start is ESC.
  void DeviceKey(uint8_t virtualKey, bool down);
  void Clear();  // focus lost: releases are never seen
  bool IsDown(uint8_t virtualKey) const { return counts_[virtualKey] != 0; }
  // The state to poll; it also marks the presses shown as seen.
  void Snapshot(uint8_t state[256]);

 private:
  void Count(uint8_t virtualKey, bool down);

  std::array<bool, kScancodes> scanDown_{};
  std::array<bool, 8> buttonDown_{};
  std::array<bool, 256> deviceDown_{};
  std::array<uint8_t, 256> counts_{};
  std::array<bool, 256> seen_{};     // down and shown by a snapshot since it went down
  std::array<bool, 256> latched_{};  // released unseen: shown once more as down
};

}  // namespace platform::sdl
