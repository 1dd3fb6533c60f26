// Modal dialogs and message boxes.
#include <algorithm>
#include <cstdio>

#include "platform/sdl/backend.h"

namespace platform::sdl {

bool SdlPlatform::StartPainter() {
  if (painter_.Started()) return true;
  if (painterFailed_) return false;
  std::string error;
  bool started = StartGl(&error);
  if (started) {
    gl_.MakeCurrent();
    started = painter_.Init(window_, gl_.SdlContext(), scale_, &error);
  }
  if (!started) {
    std::fprintf(stderr, "zentrova: dialogs cannot be shown: %s\n", error.c_str());
    painterFailed_ = true;
    return false;
  }
  return true;
}

bool SdlPlatform::StartPresenter(std::string* error) {
  if (presenterStarted_) return true;
  if (presenterFailed_) {
    if (error) *error = "no OpenGL presenter";
    return false;
  }
  std::string why;
  if (!StartGl(&why)) {
    if (error) *error = why;
    return false;
  }
  gl_.MakeCurrent();
  presenterStarted_ = presenter_.Init(&why);
  if (!presenterStarted_) {
    presenterFailed_ = true;
    if (error) *error = why;
    else std::fprintf(stderr, "zentrova: OpenGL cannot draw: %s\n", why.c_str());
  }
  return presenterStarted_;
}

void SdlPlatform::UpdateCursor() {
  // Dialogs need the pointer even where the game hides it.
  bool show = cursorCounter_ >= 0 || DialogsOpen();
  if (show != cursorShown_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  cursorShown_ = show;
}

// Clicks and selections drawn last frame reach the controls and the dialog
// procedure now, outside the drawing.
void SdlPlatform::ApplyDialogInput() {
  if (dialogInput_.empty()) return;
  DialogsChanged();
  std::vector<DialogInput> input;
  input.swap(dialogInput_);
  for (const DialogInput& in : input) {
    bool send = false;
    switch (in.kind) {
      case DialogInput::Click:
        send = DialogState().Click(in.dialog, in.id);
        break;
      case DialogInput::Select:
        send = DialogState().Select(in.dialog, in.id, in.index);
        break;
      case DialogInput::Command:
        send = true;
        break;
      case DialogInput::DropDown:
        DialogState().SetDropDownOpen(in.dialog, in.id, in.index != 0);
        break;
    }
    if (send) DialogState().SendCommand(in.dialog, in.id);
  }
}

// A key pressed while a dialog or message box is up works it, as on a
// desktop. The procedure hears of it from the loop, not from inside the
// event pump: it may start a loop of its own (the key capture).
void SdlPlatform::KeyToDialogs(uint32_t vk) {
  const bool shift = keys_.IsDown(16);
  DialogsChanged();
  if (box_) {
    if (int32_t answer = box_->keys.Key(vk, shift)) box_->answer = answer;
    return;
  }
  LiveDialog* top = DialogState().Top();
  if (!top) return;
  int32_t id = DialogState().Key(top->handle, vk, shift);
  if (id >= 0) dialogInput_.push_back({DialogInput::Command, top->handle, id, -1});
}

// A dialog is drawn again only for a moment after something happened to it
// (an event, a new dialog, a click applied), at most once a frame: long
// enough for hover and press states to settle, and then nothing is drawn
// until the next event.
void SdlPlatform::DialogsChanged() {
  dialogsSettleUntil_ = SDL_GetTicks() + kDialogSettleMs;
  lastRenderTicks_ = SDL_GetTicks() - kFrameMs;
}

bool SdlPlatform::DialogsSettling() {
  return DialogsOpen() && static_cast<int32_t>(dialogsSettleUntil_ - SDL_GetTicks()) > 0;
}

int SdlPlatform::DialogRedrawInMs() {
  uint32_t since = SDL_GetTicks() - lastRenderTicks_;
  return since >= static_cast<uint32_t>(kFrameMs) ? 0 : kFrameMs - static_cast<int>(since);
}

// While the program waits in its own loop with a dialog up (the key
// settings), the dialog is drawn from here.
void SdlPlatform::RedrawDialogsIfDue() {
  if (DialogsSettling() && DialogRedrawInMs() == 0) Render();
}

// The program's windows go on getting their messages beneath the dialog;
// false once the quit message shows up (it is posted again for the
// program's own loop).
bool SdlPlatform::ModalStep() {
  // A dialog nobody can see could never be answered.
  if (painterFailed_) return false;
  // A quit taken by a loop inside the dialog (the key capture) ends it too.
  if (quitting_) return false;
  PumpEvents();
  ApplyDialogInput();
  Message m;
  while (Pop(&m)) {
    if (m.message == kMsgQuit) {
      PostQuitMessage(static_cast<int32_t>(m.wParam));
      return false;
    }
    DispatchMessage(m);
  }
  if (DialogsSettling() && DialogRedrawInMs() == 0 && Render()) return true;
  WaitForEvent(IdleWaitMs());
  return true;
}

void SdlPlatform::DialogClosed() {
  UpdateCursor();
  // What the dialog covered is the program's to draw again.
  Post(kMsgPaint, 0, 0);
  DialogsChanged();
}

int32_t SdlPlatform::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                    DialogProc proc, void* context) {
  DialogHandle h = DialogState().Create(dialog, owner, 0, proc, context, true);
  ++modalDepth_;
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = -1;
  DialogsChanged();
  while (!DialogState().Finished(h, &result) && ModalStep()) {
  }
  --modalDepth_;
  DialogState().Destroy(h);
  DialogClosed();
  return result;
}

int32_t SdlPlatform::MessageBox(WindowHandle, const std::string& text, const std::string& caption,
                                uint32_t type) {
  bool yesNo = (type & 0xF) == kBoxYesNo;
  MessageBoxState box{text, caption, type};
  MessageBoxState* outer = OpenBox(&box);
  while (box.answer == 0 && ModalStep()) {
  }
  CloseBox(outer);
  // Closing the program is no consent to anything: No, or OK.
  if (box.answer == 0) return yesNo ? kAnswerNo : kAnswerOk;
  return box.answer;
}

// Nothing is handed to the program meanwhile: what the window gets stays
// queued for it, as it would behind a box it waits on.
bool SdlPlatform::ShowMessageBoxFor(WindowHandle, const std::string& text,
                                    const std::string& caption, uint32_t type, uint32_t ms) {
  MessageBoxState box{text, caption, type};
  MessageBoxState* outer = OpenBox(&box);
  const Uint32 until = SDL_GetTicks() + ms;
  auto closing = [this] {
    return quitting_ || std::any_of(queue_.begin(), queue_.end(), [](const Message& m) {
             return m.message == kMsgClose || m.message == kMsgQuit;
           });
  };
  for (;;) {
    PumpEvents();
    const int32_t left = static_cast<int32_t>(until - SDL_GetTicks());
    if (left <= 0 || painterFailed_ || closing()) break;
    if (DialogsSettling() && DialogRedrawInMs() == 0) {
      Render();
      continue;
    }
    SDL_Event e;
    if (WaitEvent(&e, std::min<int>(left, std::min(IdleWaitMs(), kFrameMs)))) Translate(e);
  }
  CloseBox(outer);
  return box.shown;
}

// A box drawn over everything until it closes; returns the box it covers.
MessageBoxState* SdlPlatform::OpenBox(MessageBoxState* box) {
  MessageBoxState* outer = box_;
  box->keys = MessageBoxKeys(box->type);
  box_ = box;
  ++modalDepth_;
  DialogsChanged();
  return outer;
}

void SdlPlatform::CloseBox(MessageBoxState* outer) {
  --modalDepth_;
  box_ = outer;
  DialogClosed();
}

}  // namespace platform::sdl
