/*
 * Decides a message box's buttons and default focus from its type and turns key presses into
 * answers or focus moves.
 */
#include "platform/dialogs/message_box_keys.h"

#include "platform/dialogs.h"

namespace platform {

MessageBoxKeys::MessageBoxKeys(uint32_t type) {
  // Only the low four bits choose the buttons; any other type there gets a single OK.
  if ((type & 0xF) == kBoxYesNo) {
    buttons_ = {kAnswerYes, kAnswerNo};
    focus_ = (type & kBoxDefaultSecond) ? 1 : 0;
  } else {
    buttons_ = {kAnswerOk};
  }
}

int32_t MessageBoxKeys::Key(uint32_t virtualKey, bool shift) {
  const bool question = buttons_.size() == 2;
  const int32_t n = static_cast<int32_t>(buttons_.size());
  switch (virtualKey) {
    case 13:  // Enter
    case 32:  // Space
      return buttons_[focus_];
    case 27:  // Esc
      // Esc never answers Yes, even when Yes has the focus.
      return question ? kAnswerNo : kAnswerOk;
    case 'Y':
      return question ? kAnswerYes : 0;
    case 'N':
      return question ? kAnswerNo : 0;
    case 9:   // Tab
      focusShown_ = true;
      // Adding n - 1 steps back without going negative: with two buttons, Shift+Tab from 0 gives
      // 1; with one button the focus stays 0.
      focus_ = (focus_ + (shift ? n - 1 : 1)) % n;
      return 0;
    case 37:  // Left
    case 38:  // Up
      focusShown_ = true;
      focus_ = (focus_ + n - 1) % n;
      return 0;
    case 39:  // Right
    case 40:  // Down
      focusShown_ = true;
      focus_ = (focus_ + 1) % n;
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform
