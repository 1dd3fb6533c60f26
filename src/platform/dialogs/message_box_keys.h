// Message boxes driven from the keyboard, shared by both backends: the
// buttons, which one has the focus, and what a key answers.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class MessageBoxKeys {
 public:
  explicit MessageBoxKeys(uint32_t type);

  // The answers of the buttons, left to right: Yes and No, or OK.
  const std::vector<int32_t>& Buttons() const { return buttons_; }
  // The focused button's index; it starts on the default button.
  int32_t Focus() const { return focus_; }
  // The focus mark shows once the keyboard has moved the focus.
  bool FocusShown() const { return focusShown_; }
  // The answer a key press (virtual-key code) gives, or 0 when the box
  // stays open: Enter or Space answer with the focused button, Esc with No
  // (questions) or OK (notices), Y and N with Yes and No; Tab, Shift+Tab and
  // the arrows move the focus.
  int32_t Key(uint32_t virtualKey, bool shift);

 private:
  std::vector<int32_t> buttons_;
  int32_t focus_ = 0;
  bool focusShown_ = false;
};

}  // namespace platform
