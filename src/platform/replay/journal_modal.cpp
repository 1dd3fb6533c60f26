// Dialogs, message boxes and the window procedures: what the backend's own
// modal loops hand the program while it waits.
#include <cstdio>

#include "platform/dialogs/dialog_manager.h"
#include "platform/port/printable.h"
#include "platform/replay/journal.h"
#include "platform/windowing/window_registry.h"

namespace platform::replay {

namespace {

// Passed to ShowMessageBoxFor so that the watcher can read a replayed box; the answer still comes
// from the recording, whatever is clicked.
constexpr uint32_t kBoxShownMs = 1000;

}  // namespace

// A control's state after the player used it: checked, or the selection.
int64_t Journal::ControlState(DialogHandle dialog, int32_t id) {
  // Recording writes this value as a Command line's b, and ApplyCommand compares it again after
  // replaying the command. A missing control, or a kind other than the four below, gives 0. For
  // example, a ticked check box gives 1, and the third row of a list box gives its selected index.
  LiveControl* c = DialogState().FindControl(dialog, id);
  if (!c) return 0;
  switch (c->def.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return c->checked ? 1 : 0;
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      return c->selected;
    default:
      return 0;
  }
}

// This watcher is installed only when recording. While outside_ is set, a backend modal loop is
// dispatching, so each carried message is counted as a read and recorded. Messages the program
// fetched itself arrive with outside_ clear, so they are not recorded a second time.
intptr_t Journal::WatchWindowProc(WindowProc proc, WindowHandle window, uint32_t message,
                                  uintptr_t wParam, intptr_t lParam) {
  Journal* self = Current();
  if (!self) return proc(window, message, wParam, lParam);
  if (self->recording() && self->outside_ && CarriedMessage(message)) {
    // The backend's modal loop hands this over; the program never read it.
    ++self->reads_;
    self->RecordMessage(Message{window, message, wParam, lParam});
  }
  // outside_ is cleared while the procedure runs, so the program's own reads inside it are
  // journaled normally. It is restored afterwards, which keeps nested loops correct.
  const bool was = self->outside_;
  self->outside_ = false;
  intptr_t result = proc(window, message, wParam, lParam);
  self->outside_ = was;
  return result;
}

// When recording, each command becomes a Command line. It holds the control id and the state that
// control is in after the player's use.
void Journal::DialogShim(DialogHandle dialog, uint32_t message, int32_t id, void* context) {
  auto* hook = static_cast<DialogHook*>(context);
  Journal* self = hook->self;
  if (self->recording()) {
    if (message == kDialogCommand) {
      ++self->reads_;
      Line line;
      line.kind = Kind::Command;
      line.a = id;
      line.b = self->ControlState(dialog, id);
      self->Write(line);
    }
  } else if (message == kDialogCommand && self->delivering_ != dialog) {
    // When playing, ApplyCommand sets delivering_ to this dialog. A command for any other dialog
    // came from the player and is dropped.
    return;  // the player's clicks on a replayed dialog
  }
  const bool was = self->outside_;
  self->outside_ = false;
  if (hook->proc) hook->proc(dialog, message, id, hook->context);
  self->outside_ = was;
}

int32_t Journal::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                       DialogProc proc, void* context) {
  DialogHook hook{this, proc, context};
  // outside_ stays set for the whole backend loop, so the watcher and DialogShim record what
  // happens inside it. The closing Dialog line counts its read after all of those inner reads.
  if (recording()) {
    const bool was = outside_;
    outside_ = true;
    int32_t result = in_.Dialogs().RunModalDialog(dialog, owner, DialogShim, &hook);
    outside_ = was;
    ++reads_;
    Line line;
    line.kind = Kind::Dialog;
    line.a = result;
    Write(line);
    return result;
  }
  // Once the recording no longer drives the run, dialogs return -1 at once.
  if (!driving_) return -1;  // closing: the dialog ends at once
  // The dialog is made at the backend so that a window shows it; its
  // commands come from the recording.
  DialogHandle h = DialogState().Create(dialog, owner, 0, DialogShim, &hook, true);
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = PlayModal(h, false, -1);
  DialogState().Destroy(h);
  return result;
}

int32_t Journal::MessageBox(WindowHandle owner, const std::string& text,
                                   const std::string& caption, uint32_t type) {
  // The low four bits pick the buttons. A yes/no box falls back to No, and every other box falls
  // back to Ok.
  const int32_t fallback = (type & 0xF) == kBoxYesNo ? kAnswerNo : kAnswerOk;
  if (recording()) {
    const bool was = outside_;
    outside_ = true;
    int32_t answer = in_.Dialogs().MessageBox(owner, text, caption, type);
    outside_ = was;
    ++reads_;
    Line line;
    line.kind = Kind::Box;
    line.a = answer;
    Write(line);
    return answer;
  }
  if (!driving_) return fallback;
  // The watcher gets to read it; the answer is the recording's.
  if (in_.Dialogs().ShowMessageBoxFor(owner, text, caption, type, kBoxShownMs))
    std::fprintf(stderr, "zentrova: replay: message box shown: %s\n", Printable(text).c_str());
  int32_t answer = PlayModal(0, true, fallback);
  // A yes/no box accepts Yes or No, and any other box accepts only Ok.
  const bool fits = fallback == kAnswerNo ? (answer == kAnswerYes || answer == kAnswerNo)
                                          : answer == kAnswerOk;
  if (!fits) {
    Diverge("the recorded answer " + std::to_string(answer) + " does not fit the message box");
    return fallback;
  }
  return answer;
}

// The recorded inside of a dialog or message box: the player's commands and
// the messages the backend's loop passed on, up to its end.
int32_t Journal::PlayModal(DialogHandle dialog, bool box, int32_t fallback) {
  // Each turn consumes one required read. The loop ends at the Box or Dialog line whose a is the
  // result. If no line answers, the dialog is ended with the fallback.
  const Kind end = box ? Kind::Box : Kind::Dialog;
  for (;;) {
    const Line* line = NextRead({end, Kind::Command, Kind::Message, Kind::Mouse}, true);
    if (!line) {
      if (dialog) EndDialog(dialog, fallback);
      return fallback;
    }
    switch (line->kind) {
      case Kind::Command:
        if (box) {
          Diverge("a dialog command while a message box is open");
          return fallback;
        }
        ApplyCommand(dialog, *line);
        break;
      case Kind::Message:
      case Kind::Mouse: {
        Message m = Rebuild(*line);
        // A line whose window ordinal is 0 rebuilds to no window and is not dispatched.
        if (m.window) in_.Windows().DispatchMessage(m);
        break;
      }
      default: {
        int32_t result = 0;
        if (dialog) {
          const bool finished = DialogState().Finished(dialog, &result);
          // A finished dialog must end with the recorded result. An unfinished one matches only a
          // recorded -1.
          if (finished ? result != line->a : line->a != -1) {
            Diverge("the dialog ends with " + std::to_string(finished ? result : -1) +
                    ", in the recording with " + std::to_string(line->a));
            return fallback;
          }
        }
        return static_cast<int32_t>(line->a);
      }
    }
  }
}

void Journal::ApplyCommand(DialogHandle dialog, const Line& line) {
  DialogManager& dialogs = DialogState();
  const int32_t id = static_cast<int32_t>(line.a);
  LiveControl* c = dialogs.FindControl(dialog, id);
  if (!c) {
    Diverge("the dialog has no control " + std::to_string(id));
    return;
  }
  bool send = false;
  // Radio buttons and plain buttons are clicked. Check boxes and lists are set straight to the
  // recorded state.
  switch (c->def.kind) {
    case ControlKind::CheckBox:
      send = dialogs.Check(dialog, id, line.b != 0);
      break;
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      send = dialogs.Select(dialog, id, static_cast<int32_t>(line.b));
      break;
    default:
      send = dialogs.Click(dialog, id);
      break;
  }
  if (!send) {
    Diverge("the recorded command cannot be given: " + dialogs.LastRefusal());
    return;
  }
  // A plain button reports state 0, so its recorded b must also be 0.
  if (ControlState(dialog, id) != line.b) {
    Diverge("control " + std::to_string(id) + " does not take the recorded state");
    return;
  }
  // delivering_ lets DialogShim pass this command through. It is restored afterwards for nested
  // dialogs.
  const DialogHandle was = delivering_;
  delivering_ = dialog;
  dialogs.SendCommand(dialog, id);
  delivering_ = was;
}

}  // namespace platform::replay
