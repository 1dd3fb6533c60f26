// Live dialogs made from templates, shared by both backends: the state of
// every control (checked, enabled, text, list items and selection), the
// dialog's own enabled flag and its end. Backends add the drawing and turn
// user input into the Click, Check and Select calls below, which change the
// state as the real control would and tell whether the dialog procedure is
// to get a command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

struct LiveControl {
  DialogControl def;
  bool checked = false;
  bool enabled = true;
  std::string text;  // starts as the template's text
  std::vector<std::string> items;
  int32_t selected = -1;
  bool open = false;       // a drop-down list showing its items
  int32_t highlight = -1;  // the item marked in the open list
};

struct LiveDialog {
  DialogHandle handle = 0;
  DialogTemplate tmpl;
  WindowHandle ownerWindow = 0;
  DialogHandle ownerDialog = 0;
  DialogProc proc = nullptr;
  void* context = nullptr;
  bool modal = false;
  bool enabled = true;
  bool ended = false;
  int32_t result = 0;
  std::vector<LiveControl> controls;
  int32_t focus = -1;        // index into controls; -1: none yet
  bool focusShown = false;   // the mark shows once the keyboard is used

  LiveControl* Control(int32_t id);
};

class DialogManager {
 public:
  DialogHandle Create(const DialogTemplate& tmpl, WindowHandle ownerWindow,
                      DialogHandle ownerDialog, DialogProc proc, void* context, bool modal);
  void Destroy(DialogHandle dialog);
  LiveDialog* Find(DialogHandle dialog);
  LiveControl* FindControl(DialogHandle dialog, int32_t id);
  // Open dialogs, oldest first; the last one is on top.
  const std::vector<LiveDialog>& Dialogs() const { return dialogs_; }
  LiveDialog* Top();
  // Whether a modal dialog's loop is over: the dialog ended (result is the
  // value it ended with) or is gone (result -1).
  bool Finished(DialogHandle dialog, int32_t* result);

  // User input. Each returns true when the procedure is to get kDialogCommand
  // for the control; false when the dialog or the control is missing or
  // disabled (a real click on it would do nothing).
  bool Click(DialogHandle dialog, int32_t id);
  bool Check(DialogHandle dialog, int32_t id, bool checked);
  bool Select(DialogHandle dialog, int32_t id, int32_t index);
  // Why the last Click, Check or Select returned false.
  const std::string& LastRefusal() const { return refusal_; }

  // Calls the procedure with kDialogCommand (nothing without a procedure).
  void SendCommand(DialogHandle dialog, int32_t id);

  // The program changed a dialog's state (DialogService's setters): a
  // backend that shows dialogs as they are kept up to date is told here.
  void OnChange(std::function<void(DialogHandle)> listener) { listener_ = std::move(listener); }
  void Changed(DialogHandle dialog) {
    if (listener_) listener_(dialog);
  }

  // A key pressed (virtual-key code) while the dialog is on top: Tab and
  // Shift+Tab through the tab stops, arrows within radio groups and lists
  // (elsewhere they move as Tab does), Space toggles or presses, Enter
  // presses the focused or else the default button, F4 or Space opens a
  // drop-down list, in which arrows, Enter and Esc work. Returns the id of
  // the control whose command the procedure is to get, or -1.
  int32_t Key(DialogHandle dialog, uint32_t virtualKey, bool shift);
  // The control with the focus (the first tab stop until a key or a click
  // moves it); null when the dialog has nothing to focus.
  LiveControl* Focused(DialogHandle dialog);
  // The mouse opened or closed a drop-down list.
  void SetDropDownOpen(DialogHandle dialog, int32_t id, bool open);

 private:
  LiveControl* Usable(DialogHandle dialog, int32_t id);
  void CheckRadio(LiveDialog& d, size_t index);
  void TakeFocus(LiveDialog& d, const LiveControl* c);
  int32_t OpenListKey(LiveDialog& d, LiveControl& list, uint32_t virtualKey);
  int32_t ArrowKey(LiveDialog& d, int step);

  std::vector<LiveDialog> dialogs_;
  DialogHandle nextHandle_ = 1;
  std::string refusal_;
  std::function<void(DialogHandle)> listener_;
};

}  // namespace platform
