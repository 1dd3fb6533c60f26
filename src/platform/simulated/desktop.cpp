// The simulated desktop: virtual clock, script events, message queue,
// keyboard, cursor, joystick, dialogs and message boxes.
#include "platform/simulated/desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/dialog_manager.h"

namespace platform::simulated {

// The screen state gets a pointer back to this desktop so that surfaces can read the current
// screen size and find windows for their clippers.
Desktop::Desktop(const Options& options, bool closeAtScriptEnd)
    : options_(options),
      closeAtScriptEnd_(closeAtScriptEnd),
      screen_(NewScreenState(this)),
      sound_(NewSoundState()) {
  services_ = ServicesWith(nullptr);
}

// Sound is deleted before screen, the reverse of construction; DeleteScreenState leaves surfaces
// the program still holds as orphans rather than deleting them.
Desktop::~Desktop() {
  DeleteSoundState(sound_);
  DeleteScreenState(screen_);
}

// --- Script and clock -------------------------------------------------------

bool Desktop::LoadScript(const std::string& text, std::string* error) {
  // Parsing into a local vector means a failed parse leaves the current script and its position
  // untouched.
  std::vector<ScriptEvent> events;
  if (!ParseScript(text, &events, error)) return false;
  script_ = std::move(events);
  // Playback restarts at the first event; events whose time is already behind now_ are applied
  // together at the next AdvanceTo, at the current time and without mixing.
  nextEvent_ = 0;
  return true;
}

void Desktop::SetScript(const Script& script) {
  script_ = script.events;
  nextEvent_ = 0;
}

void Desktop::Warn(int32_t line, const std::string& message) {
  if (line > 0)
    std::fprintf(stderr, "script:%d: %s\n", line, message.c_str());
  else
    std::fprintf(stderr, "headless: %s\n", message.c_str());
}

// The clock never moves back: a time earlier than now_ only applies the events already due.
void Desktop::AdvanceTo(uint64_t time) {
  // Events only change state and post messages; none runs program code, so
  // applying them can never re-enter this loop.
  if (applying_) return;
  applying_ = true;
  // Outside requests are taken on every clock move, including ApplyDue's zero-length one.
  TakeOutsideRequests();
  // The loop stops at the first event later than time, so an event listed out of order waits
  // behind it. With events at 10 and 20 ms, AdvanceTo(15) applies only the first.
  while (nextEvent_ < script_.size() && script_[nextEvent_].time <= time) {
    const ScriptEvent& ev = script_[nextEvent_++];
    // Sound is mixed up to each event's time before the event changes state. From now_ 0, an event
    // at 10 and AdvanceTo(15) give MixTo(10), the event, then MixTo(15).
    if (ev.time > now_) {
      MixTo(ev.time);
      now_ = ev.time;
    }
    ApplyEvent(ev);
  }
  if (time > now_) {
    MixTo(time);
    now_ = time;
  }
  applying_ = false;
  // The closeRequested_ test stops every later advance from posting kMsgClose again.
  if (closeAtScriptEnd_ && ScriptFinished() && !closeRequested_) RequestClose();
  // A program that stops presenting (the title screen, the pause) never
  // reaches a bound counted in frames: the bound's worth of time after the
  // script's end closes it too, so the clock cannot run on forever.
  if (options_.maxFrames >= 0 && ScriptFinished() && !closeRequested_) {
    const int64_t scriptEnd = script_.empty() ? 0 : script_.back().time;
    // This counts 60 frames per second. With maxFrames 120 and a script ending at 1000 ms, the
    // close comes at now_ 3000: (3000 - 1000) * 60 / 1000 = 120. A negative maxFrames means no
    // bound.
    const int64_t framesSince = (int64_t(now_) - scriptEnd) * 60 / 1000;
    if (framesSince >= options_.maxFrames) RequestClose();
  }
}

void Desktop::ApplyEvent(const ScriptEvent& ev) {
  switch (ev.op) {
    case ScriptOp::KeyDown: KeyEvent(ev.a, true); break;
    case ScriptOp::KeyUp: KeyEvent(ev.a, false); break;
    case ScriptOp::MouseMove: MouseMoveClient(ev.a, ev.b); break;
    case ScriptOp::MouseDown: MouseButtonEvent(ev.a, true); break;
    case ScriptOp::MouseUp: MouseButtonEvent(ev.a, false); break;
    case ScriptOp::JoyPlug: JoyPlug(true); break;
    case ScriptOp::JoyUnplug: JoyPlug(false); break;
    case ScriptOp::JoyX: JoyX(static_cast<uint32_t>(ev.a)); break;
    case ScriptOp::JoyButtonDown: JoyButton(ev.a, true); break;
    case ScriptOp::JoyButtonUp: JoyButton(ev.a, false); break;
    case ScriptOp::Activate: SetAppActive(true); break;
    case ScriptOp::Deactivate: SetAppActive(false); break;
    case ScriptOp::Close: RequestClose(); break;
    // Only the first failed shot is kept, and the run goes on.
    case ScriptOp::Shot: {
      std::string error;
      if (!WriteFramePng(ev.text, &error) && outputError_.empty()) outputError_ = error;
      break;
    }
    // The control changes now; its command reaches the dialog procedure later, from the modal
    // dialog's loop.
    case ScriptOp::DialogClick:
    case ScriptOp::DialogCheck:
    case ScriptOp::DialogSelect:
      QueueDialogAction(ev.op, ev.a, ev.b, ev.line);
      break;
    case ScriptOp::DialogAnswer: QueueAnswer(ev.a); break;
  }
}

// --- Message queue ------------------------------------------------------------

bool Desktop::PopQueued(Message* message) {
  // The queue is always emptied before a pending quit is returned, which then carries quitCode_ in
  // wParam.
  if (!queue_.empty()) {
    *message = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (quitPending_) {
    // Like the real quit message: retrieved only once nothing else waits.
    quitPending_ = false;
    *message = Message{0, kMsgQuit, static_cast<uintptr_t>(quitCode_), 0};
    return true;
  }
  return false;
}

// Due events come first, so a message posted by an event at now_ is returned by this same call.
bool Desktop::PeekMessage(Message* message) {
  ApplyDue();
  if (PopQueued(message)) return true;
  // An empty poll moves the clock 1 ms, so a loop that only polls still reaches the script's
  // events; anything they post is returned by the next call.
  AdvanceTo(now_ + 1);
  return false;
}

// Repeated empty waits escalate: jump to the next event, then request a close once, then post the
// quit message on each further call.
void Desktop::WaitStep() {
  if (nextEvent_ < script_.size()) {
    const uint64_t t = script_[nextEvent_].time;
    AdvanceTo(t > now_ ? t : now_);
  } else if (!closeRequested_) {
    RequestClose();
  } else {
    PostQuitMessage(0);
  }
}

// Only the quit message returns false. Once the script is over, two empty waits at most lead to
// the quit message, so this loop ends even if the program ignores kMsgClose.
bool Desktop::GetMessage(Message* message) {
  for (;;) {
    ApplyDue();
    if (PopQueued(message)) return message->message != kMsgQuit;
    WaitStep();
  }
}

void Desktop::PostMessage(const Message& message) { queue_.push_back(message); }

void Desktop::PostQuitMessage(int32_t exitCode) {
  quitPending_ = true;
  quitCode_ = exitCode;
}

intptr_t Desktop::DispatchMessage(const Message& message) {
  // Messages with no window are not dispatched and return 0.
  if (message.window == 0) return 0;
  return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t Desktop::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
  return windows_.Send(window, message, wParam, lParam);
}

// The flag is set before posting so that WaitStep and the frame bounds do not ask again.
void Desktop::RequestClose() {
  closeRequested_ = true;
  CloseMain();
}

void Desktop::CloseMain() {
  WindowHandle main = MainWindow();
  if (main)
    PostMessage(Message{main, kMsgClose, 0, 0});
  else
    PostQuitMessage(0);
}

// --- Keyboard -------------------------------------------------------------------

void Desktop::KeyEvent(int32_t vk, bool down) {
  // Codes outside 1 to 255 are ignored and change no state.
  if (vk <= 0 || vk > 255) return;
  // Alt is read before this event is stored, checking its generic code and both sides. With Alt
  // held, pressing F (70) posts kMsgSysKeyDown for 70; releasing Alt itself gives kMsgSysKeyUp.
  bool altBefore = rawKeys_[18] || rawKeys_[164] || rawKeys_[165];
  rawKeys_[vk] = down;
  // Messages carry the side-less code for the left and right modifiers.
  int32_t code = vk;
  // Left and right shift, control and alt become 16, 17 and 18.
  if (vk == 160 || vk == 161) code = 16;
  if (vk == 162 || vk == 163) code = 17;
  if (vk == 164 || vk == 165) code = 18;
  bool sys = altBefore || code == 18;
  uint32_t msg = down ? (sys ? kMsgSysKeyDown : kMsgKeyDown) : (sys ? kMsgSysKeyUp : kMsgKeyUp);
  // Codes 1 to 6 only change the raw state. Keys post nothing while the application is inactive or
  // no window is active.
  if (appActive_ && activeWindow_ && vk > 6)
    PostMessage(Message{activeWindow_, msg, static_cast<uintptr_t>(code), 0});
  // Only presses, not releases, work dialogs and message boxes.
  if (down && appActive_ && vk > 6) KeyToDialogs(static_cast<uint32_t>(code));
}

// A key pressed while a message box or a dialog is up works it, as the
// keyboard does on a desktop: the box answers, the dialog on top moves its
// focus or sends its procedure a command from its loop.
void Desktop::KeyToDialogs(uint32_t code) {
  const bool shift = rawKeys_[16] || rawKeys_[160] || rawKeys_[161];
  // An open message box takes every key: a nonzero answer is left for MessageBox's loop, and
  // dialogs under the box never see the key.
  if (boxKeys_) {
    if (int32_t answer = boxKeys_->Key(code, shift)) keyAnswer_ = answer;
    return;
  }
  LiveDialog* top = DialogState().Top();
  if (!top) return;
  // A negative id means the key sends no command. Only a dialog with a procedure queues one, for
  // RunModalDialog to deliver.
  int32_t id = DialogState().Key(top->handle, code, shift);
  if (id >= 0 && top->proc) commands_.push_back(PendingCommand{top->handle, id});
}

// Generic modifier codes read as down when either side is down, so state[16] is 0x80 with only
// right shift held.
void Desktop::GetKeyboardState(uint8_t state[256]) {
  for (int i = 0; i < 256; ++i) state[i] = rawKeys_[i] ? 0x80 : 0;
  if (rawKeys_[160] || rawKeys_[161]) state[16] = 0x80;
  if (rawKeys_[162] || rawKeys_[163]) state[17] = 0x80;
  if (rawKeys_[164] || rawKeys_[165]) state[18] = 0x80;
}

// This uses the merged state, so AsyncKeyDown(16) is true for either shift key.
bool Desktop::AsyncKeyDown(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return false;
  uint8_t state[256];
  GetKeyboardState(state);
  return state[virtualKey] & 0x80;
}

// --- Cursor and mouse --------------------------------------------------------------

Rect Desktop::CursorClip() const {
  // The full screen follows the current display mode, not the fixed 1024 x 768 desktop.
  Rect screen{0, 0, screenWidth_, screenHeight_};
  return clipping_ ? clip_ : screen;
}

// Right and bottom are exclusive. On a 1024-wide screen, x 2000 becomes 1023 and x -5 becomes 0.
void Desktop::ClampCursor() {
  Rect c = CursorClip();
  if (cursor_.x >= c.right) cursor_.x = c.right - 1;
  if (cursor_.y >= c.bottom) cursor_.y = c.bottom - 1;
  if (cursor_.x < c.left) cursor_.x = c.left;
  if (cursor_.y < c.top) cursor_.y = c.top;
}

int32_t Desktop::ShowCursor(bool show) {
  // The counter is not clamped and may go below zero.
  cursorCounter_ += show ? 1 : -1;
  return cursorCounter_;
}

bool Desktop::ClipCursor(const Rect* screenRect) {
  if (!screenRect) {
    clipping_ = false;
    return true;
  }
  // The rectangle is cut to the screen; an empty result is refused and leaves any earlier clip in
  // force.
  Rect r = Intersect(*screenRect, Rect{0, 0, screenWidth_, screenHeight_});
  if (IsEmpty(r)) return false;
  clip_ = r;
  clipping_ = true;
  // The cursor moves into the new clip at once, not at its next move.
  ClampCursor();
  return true;
}

// This always succeeds, even when clamping puts the cursor elsewhere: (-5, 10) with no clip lands
// at (0, 10).
bool Desktop::SetCursorPos(int32_t x, int32_t y) {
  cursor_ = Point{x, y};
  ClampCursor();
  return true;
}

bool Desktop::GetCursorPos(Point* screenPoint) {
  *screenPoint = cursor_;
  return true;
}

void Desktop::PostMouseMessage(uint32_t message) {
  // Mouse messages go only to the window under the cursor, and only when the cursor is inside its
  // client area, not its frame or caption. lParam packs client coordinates: a client left of 100
  // and cursor x 150 give 50.
  WindowHandle target = WindowAt(cursor_);
  if (!target) return;
  WindowRec* w = FindWindow(target);
  Rect client = ClientScreenRect(*w);
  if (cursor_.x < client.left || cursor_.x >= client.right || cursor_.y < client.top ||
      cursor_.y >= client.bottom)
    return;
  PostMessage(Message{target, message, 0, PackPoint(cursor_.x - client.left, cursor_.y - client.top)});
}

// Script coordinates are relative to the main window's client area, or to the screen when there is
// no main window.
void Desktop::MouseMoveClient(int32_t x, int32_t y) {
  Point p{x, y};
  if (WindowRec* main = FindWindow(MainWindow())) {
    Rect client = ClientScreenRect(*main);
    p.x += client.left;
    p.y += client.top;
  }
  cursor_ = p;
  // The move message reports the clamped position, not the scripted one.
  ClampCursor();
  PostMouseMessage(kMsgMouseMove);
}

void Desktop::MouseButtonEvent(int32_t buttonKey, bool down) {
  // Buttons 1, 2 and 4 change the raw key state that GetKeyboardState reports, but only button 1
  // posts messages.
  if (buttonKey != 1 && buttonKey != 2 && buttonKey != 4) return;
  rawKeys_[buttonKey] = down;
  if (buttonKey == 1) PostMouseMessage(down ? kMsgLButtonDown : kMsgLButtonUp);
}

// --- Joystick ---------------------------------------------------------------------

void Desktop::JoyButton(int32_t button, bool down) {
  if (button < 0 || button > 31) return;
  // The bound check keeps the shift within the 32 bits of the mask.
  uint32_t bit = 1u << button;
  joyButtons_ = down ? (joyButtons_ | bit) : (joyButtons_ & ~bit);
}

bool Desktop::JoystickGetCaps(JoystickCaps* caps) {
  if (!joyPlugged_) return false;
  *caps = JoystickCaps{0, 65535};
  return true;
}

bool Desktop::JoystickGetPosition(JoystickPosition* position) {
  if (!joyPlugged_) return false;
  *position = JoystickPosition{joyX_, joyY_, joyButtons_};
  return true;
}

// --- Activation -------------------------------------------------------------------

void Desktop::SetAppActive(bool active) {
  // Repeated activate or deactivate events post nothing.
  if (active == appActive_) return;
  appActive_ = active;
  std::vector<WindowHandle> all;
  for (const auto& [h, w] : windows_.Windows()) all.push_back(h);
  if (active) {
    // If the active window is gone, the main window becomes active on reactivation.
    if (!FindWindow(activeWindow_)) activeWindow_ = MainWindow();
    // On activation, kMsgActivateApp goes to every window before kMsgActivate. On deactivation the
    // order is reversed.
    for (WindowHandle h : all) PostMessage(Message{h, kMsgActivateApp, 1, 0});
    if (activeWindow_) PostMessage(Message{activeWindow_, kMsgActivate, 1, 0});
  } else {
    if (activeWindow_) PostMessage(Message{activeWindow_, kMsgActivate, 0, 0});
    for (WindowHandle h : all) PostMessage(Message{h, kMsgActivateApp, 0, 0});
  }
}

// --- Dialog automation -----------------------------------------------------------------

void Desktop::QueueDialogAction(ScriptOp op, int32_t id, int32_t value, int32_t line) {
  // While a message box is open, dialog actions are dropped with a warning at their script line.
  if (messageBoxDepth_ > 0) {
    Warn(line, "a message box is open; the dialog command is dropped");
    return;
  }
  LiveDialog* top = DialogState().Top();
  if (!top) {
    Warn(line, "no dialog is open; the dialog command is dropped");
    return;
  }
  // Each action reports whether the control change should send a command; a refusal is warned with
  // LastRefusal's text.
  bool send = op == ScriptOp::DialogClick    ? DialogState().Click(top->handle, id)
              : op == ScriptOp::DialogCheck ? DialogState().Check(top->handle, id, value != 0)
                                            : DialogState().Select(top->handle, id, value);
  if (!send) {
    Warn(line, DialogState().LastRefusal());
    return;
  }
  if (top->proc) commands_.push_back(PendingCommand{top->handle, id});
}

void Desktop::DeliverDialogCommands(DialogHandle dialog, bool* delivered) {
  *delivered = false;
  // Commands for dialogs that no longer exist are dropped first, so they cannot pile up.
  std::erase_if(commands_, [&](const PendingCommand& c) { return !DialogState().Find(c.dialog); });
  // Commands of an outer dialog wait for its loop; this dialog's go in order.
  for (auto it = commands_.begin(); it != commands_.end(); ++it) {
    if (it->dialog != dialog) continue;
    PendingCommand c = *it;
    commands_.erase(it);
    DialogState().SendCommand(c.dialog, c.id);
    *delivered = true;
    return;
  }
}

int32_t Desktop::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                         DialogProc proc, void* context) {
  DialogHandle h = DialogState().Create(dialog, owner, 0, proc, context, true);
  // The procedure gets kDialogInit before any scripted command or message.
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = -1;
  // Each pass tries, in order: this dialog's commands, due events, queued messages, then a wait.
  while (!DialogState().Finished(h, &result)) {
    bool delivered;
    DeliverDialogCommands(h, &delivered);
    if (delivered) continue;
    ApplyDue();
    Message m;
    if (PopQueued(&m)) {
      if (m.message == kMsgQuit) {
        // The quit message is posted again so the program's loop sees it after the dialog. result
        // keeps -1 unless Finished has written it.
        PostQuitMessage(static_cast<int32_t>(m.wParam));  // for the program's own loop
        break;
      }
      DispatchMessage(m);
      continue;
    }
    // ApplyDue above may have queued a command for this dialog; looping back delivers it before
    // the clock moves.
    bool waiting = std::any_of(commands_.begin(), commands_.end(),
                               [&](const PendingCommand& c) { return c.dialog == h; });
    if (!waiting) WaitStep();
  }
  // The dialog is destroyed on every way out, the quit message included.
  DialogState().Destroy(h);
  return result;
}

DialogHandle Desktop::CreateModelessDialog(const DialogTemplate& dialog,
                                                    DialogHandle owner) {
  // A modeless dialog has no procedure, so script actions on it change controls but queue no
  // command.
  return DialogState().Create(dialog, 0, owner, nullptr, nullptr, false);
}

void Desktop::DestroyDialog(DialogHandle dialog) { DialogState().Destroy(dialog); }

int32_t Desktop::MessageBox(WindowHandle owner, const std::string& text,
                                     const std::string& caption, uint32_t type) {
  // The low four bits select the box kind; a yes/no box defaults to No, any other to OK.
  bool yesNo = (type & 0xF) == kBoxYesNo;
  int32_t fallback = yesNo ? kAnswerNo : kAnswerOk;
  // The depth makes dialog actions refuse while a box is open. A nested box saves the outer box's
  // keys and restores them when it closes.
  ++messageBoxDepth_;
  MessageBoxKeys keys(type);
  MessageBoxKeys* outerKeys = boxKeys_;
  boxKeys_ = &keys;
  // Clearing the key answer keeps a key that answered an earlier box from answering this one.
  keyAnswer_ = 0;
  int32_t answer = 0;
  for (;;) {
    if (keyAnswer_ != 0) {
      answer = keyAnswer_;
      keyAnswer_ = 0;
      break;
    }
    // Scripted answers are used in order; one queued before the box opened answers it at once.
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
      break;
    }
    ApplyDue();
    // An event applied at now_ may have just answered the box.
    if (!answers_.empty() || keyAnswer_ != 0) continue;
    Message m;
    if (PopQueued(&m)) {
      if (m.message == kMsgQuit) {
        PostQuitMessage(static_cast<int32_t>(m.wParam));
        answer = fallback;
        break;
      }
      DispatchMessage(m);
      continue;
    }
    // With the script played out, the box takes its default rather than waiting; it does not
    // request a close the way WaitStep does.
    if (nextEvent_ >= script_.size()) {
      answer = fallback;
      break;
    }
    const uint64_t t = script_[nextEvent_].time;
    AdvanceTo(t > now_ ? t : now_);
  }
  --messageBoxDepth_;
  boxKeys_ = outerKeys;
  // The answer must suit the box: a scripted Yes to an OK box draws a warning and becomes OK.
  bool fits = yesNo ? (answer == kAnswerYes || answer == kAnswerNo) : answer == kAnswerOk;
  if (!fits) {
    Warn(0, "the answer does not fit the message box \"" + text + "\"; it gets its default");
    answer = fallback;
  }
  // Every box is logged with its final answer for MessageBoxLog.
  messageBoxes_.push_back(MessageBoxRecord{text, caption, type, answer});
  return answer;
}

}  // namespace platform::simulated
