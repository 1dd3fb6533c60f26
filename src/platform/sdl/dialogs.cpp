// Modal dialogs and message boxes.
#include "platform/sdl/backend.h"

namespace platform::sdl {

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
  std::vector<DialogInput> input;
  input.swap(dialogInput_);
  for (const DialogInput& in : input) {
    bool send = in.kind == DialogInput::Click ? Dialogs().Click(in.dialog, in.id)
                                              : Dialogs().Select(in.dialog, in.id, in.index);
    if (send) Dialogs().SendCommand(in.dialog, in.id);
  }
}

// While the program waits in its own loop with a dialog up (the key
// settings), the dialog is still drawn about sixty times a second.
void SdlPlatform::RedrawDialogsIfDue() {
  if (DialogsOpen() && SDL_GetTicks() - lastRenderTicks_ >= 16) Render();
}

// The program's windows go on getting their messages beneath the dialog;
// false once the quit message shows up (it is posted again for the
// program's own loop).
bool SdlPlatform::ModalStep() {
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
  uint32_t since = SDL_GetTicks() - lastRenderTicks_;
  if (since >= 16 && Render()) return true;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, since < 16 ? static_cast<int>(16 - since) : 16)) Translate(e);
  return true;
}

void SdlPlatform::DialogClosed() {
  UpdateCursor();
  // What the dialog covered is the program's to draw again.
  Post(kMsgPaint, 0, 0);
  lastRenderTicks_ = 0;
}

int32_t SdlPlatform::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                    DialogProc proc, void* context) {
  DialogHandle h = Dialogs().Create(dialog, owner, 0, proc, context, true);
  ++modalDepth_;
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = -1;
  lastRenderTicks_ = 0;
  while (!Dialogs().Finished(h, &result) && ModalStep()) {
  }
  --modalDepth_;
  Dialogs().Destroy(h);
  DialogClosed();
  return result;
}

int32_t SdlPlatform::MessageBox(WindowHandle, const std::string& text, const std::string& caption,
                                uint32_t type) {
  bool yesNo = (type & 0xF) == kBoxYesNo;
  MessageBoxState box;
  box.text = text;
  box.caption = caption;
  box.type = type;
  MessageBoxState* outer = box_;
  box_ = &box;
  ++modalDepth_;
  lastRenderTicks_ = 0;
  while (box.answer == 0 && ModalStep()) {
  }
  --modalDepth_;
  box_ = outer;
  DialogClosed();
  // Closing the program is no consent to anything: No, or OK.
  if (box.answer == 0) return yesNo ? kAnswerNo : kAnswerOk;
  return box.answer;
}

}  // namespace platform::sdl
