// The calls the recorder and the player pass on to the backend as they are.
#include "platform/replay/replay_platform.h"

namespace platform::replay {

namespace {

// Counts the vertical blanks: the frame every recorded read is stamped with.
class CountingScreen final : public ScreenDevice {
 public:
  // The wrapper holds the backend's device and calls Release on it when destroyed. owner_ is the
  // ReplayPlatform whose frame count each wait advances.
  CountingScreen(ScreenDevice* inner, ReplayPlatform* owner) : inner_(inner), owner_(owner) {}
  ~CountingScreen() override { inner_->Release(); }
  // Every call other than WaitForVerticalBlank goes to the backend's device unchanged.
  int32_t SetCooperativeLevel(WindowHandle window, uint32_t level) override {
    return inner_->SetCooperativeLevel(window, level);
  }
  int32_t GetDisplayMode(int32_t* width, int32_t* height, int32_t* bits) override {
    return inner_->GetDisplayMode(width, height, bits);
  }
  int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bits) override {
    return inner_->SetDisplayMode(width, height, bits);
  }
  int32_t RestoreDisplayMode() override { return inner_->RestoreDisplayMode(); }
  int32_t CreatePrimarySurface(Surface** out) override { return inner_->CreatePrimarySurface(out); }
  int32_t CreateSurface(int32_t width, int32_t height, Surface** out) override {
    return inner_->CreateSurface(width, height, out);
  }
  int32_t CreatePalette(const PaletteEntry entries[256], PaletteObject** out) override {
    return inner_->CreatePalette(entries, out);
  }
  int32_t CreateClipper(Clipper** out) override { return inner_->CreateClipper(out); }
  // The count moves after the backend's wait returns, and only while owner_ is the platform
  // Current() reports. The backend's status is passed through unchanged.
  int32_t WaitForVerticalBlank() override {
    int32_t status = inner_->WaitForVerticalBlank();
    if (Current() == owner_) owner_->CountFrame();
    return status;
  }
  void Flush() override { inner_->Flush(); }

 private:
  ScreenDevice* inner_;
  ReplayPlatform* owner_;
};

}  // namespace

// The backend registers WindowShim in place of the program's proc. The proc is kept in procs_
// under the returned atom, and a failed registration (atom 0) stores nothing.
ClassAtom ReplayPlatform::RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) {
  ClassAtom atom = inner_->RegisterWindowClass(name, WindowShim, icon);
  if (atom) procs_[atom] = proc;
  return atom;
}

bool ReplayPlatform::UnregisterWindowClass(ClassAtom atom) {
  return inner_->UnregisterWindowClass(atom);
}

// creating_ holds the atom only while the backend's CreateWindow runs. The earlier value is put
// back rather than cleared, so a window created during another window's creation leaves the outer
// atom in place afterwards.
WindowHandle ReplayPlatform::CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                          uint32_t style, int32_t x, int32_t y, int32_t width,
                                          int32_t height) {
  const ClassAtom was = creating_;
  creating_ = atom;
  WindowHandle h = inner_->CreateWindow(exStyle, atom, title, style, x, y, width, height);
  creating_ = was;
  // Each window created takes the next ordinal, its position in windows_ plus one. Ordinal writes
  // that number into recorded messages, and HandleOf turns it back into a handle on playback.
  if (h) {
    windows_.push_back(h);
    windowClass_[h] = atom;
  }
  return h;
}

// windows_ and windowClass_ are left as they are here, so destroying a window does not renumber
// the windows created after it.
bool ReplayPlatform::DestroyWindow(WindowHandle window) { return inner_->DestroyWindow(window); }
void ReplayPlatform::SetWindowData(WindowHandle window, void* data) {
  inner_->SetWindowData(window, data);
}
void* ReplayPlatform::GetWindowData(WindowHandle window) { return inner_->GetWindowData(window); }
bool ReplayPlatform::ShowWindow(WindowHandle window, int32_t command) {
  return inner_->ShowWindow(window, command);
}
bool ReplayPlatform::IsWindowVisible(WindowHandle window) { return inner_->IsWindowVisible(window); }
uint32_t ReplayPlatform::GetWindowStyle(WindowHandle window) { return inner_->GetWindowStyle(window); }
bool ReplayPlatform::SetWindowStyle(WindowHandle window, uint32_t style) {
  return inner_->SetWindowStyle(window, style);
}
bool ReplayPlatform::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                                  int32_t height, uint32_t flags) {
  return inner_->SetWindowPos(window, x, y, width, height, flags);
}
bool ReplayPlatform::GetWindowRect(WindowHandle window, Rect* outer) {
  return inner_->GetWindowRect(window, outer);
}
bool ReplayPlatform::AdjustWindowRect(Rect* rect, uint32_t style, uint32_t exStyle) {
  return inner_->AdjustWindowRect(rect, style, exStyle);
}
bool ReplayPlatform::GetClientRect(WindowHandle window, Rect* client) {
  return inner_->GetClientRect(window, client);
}
bool ReplayPlatform::ClientToScreen(WindowHandle window, Point* point) {
  return inner_->ClientToScreen(window, point);
}
bool ReplayPlatform::SetWindowTitle(WindowHandle window, const char* title) {
  return inner_->SetWindowTitle(window, title);
}
std::string ReplayPlatform::GetWindowTitle(WindowHandle window) {
  return inner_->GetWindowTitle(window);
}
bool ReplayPlatform::ActivateWindow(WindowHandle window) { return inner_->ActivateWindow(window); }
intptr_t ReplayPlatform::DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
  return inner_->DefWindowProc(window, message, wParam, lParam);
}
int32_t ReplayPlatform::ScreenWidth() { return inner_->ScreenWidth(); }
int32_t ReplayPlatform::ScreenHeight() { return inner_->ScreenHeight(); }
void ReplayPlatform::PostMessage(const Message& message) { inner_->PostMessage(message); }
// While a replay is driving, InnerPeek drops the quit this posts, because the recording carries
// the program's quit at the read where it came.
void ReplayPlatform::PostQuitMessage(int32_t exitCode) { inner_->PostQuitMessage(exitCode); }

// A message with window 0 and code 0 is what GetMessage hands out during a replay when the wait
// ended on something the recording does not carry. It is dropped here instead of reaching the
// backend.
intptr_t ReplayPlatform::DispatchMessage(const Message& message) {
  if (message.window == 0 && message.message == 0) return 0;  // nothing came
  return inner_->DispatchMessage(message);
}

intptr_t ReplayPlatform::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  return inner_->SendMessage(window, message, wParam, lParam);
}

uint32_t ReplayPlatform::KeyToChar(uint32_t virtualKey) { return inner_->KeyToChar(virtualKey); }
int32_t ReplayPlatform::ShowCursor(bool show) { return inner_->ShowCursor(show); }

// A replay leaves the player's pointer where it is and free.
bool ReplayPlatform::ClipCursor(const Rect* screenRect) {
  // recording() is checked on each call; while playing, true is returned as if the backend had
  // succeeded.
  return recording() ? inner_->ClipCursor(screenRect) : true;
}
bool ReplayPlatform::SetCursorPos(int32_t x, int32_t y) {
  return recording() ? inner_->SetCursorPos(x, y) : true;
}
// Unlike the two calls above, this reads the live pointer in both modes.
bool ReplayPlatform::GetCursorPos(Point* screenPoint) { return inner_->GetCursorPos(screenPoint); }

// The program only ever receives the wrapped device from here, so every vertical-blank wait passes
// through the frame count. A null device from the backend stays null, and the backend's status
// passes through either way.
int32_t ReplayPlatform::CreateScreenDevice(ScreenDevice** out) {
  ScreenDevice* screen = nullptr;
  int32_t status = inner_->CreateScreenDevice(&screen);
  *out = screen ? new CountingScreen(screen, this) : nullptr;
  return status;
}

// Sound, dialogs and controls from here on go straight to the backend in both modes.
int32_t ReplayPlatform::CreateSoundDevice(SoundDevice** out) {
  return inner_->CreateSoundDevice(out);
}

DialogHandle ReplayPlatform::CreateModelessDialog(const DialogTemplate& dialog,
                                                  DialogHandle owner) {
  return inner_->CreateModelessDialog(dialog, owner);
}
void ReplayPlatform::DestroyDialog(DialogHandle dialog) { inner_->DestroyDialog(dialog); }
void ReplayPlatform::EndDialog(DialogHandle dialog, int32_t result) {
  inner_->EndDialog(dialog, result);
}
void ReplayPlatform::EnableDialog(DialogHandle dialog, bool enable) {
  inner_->EnableDialog(dialog, enable);
}
void ReplayPlatform::SetControlChecked(DialogHandle dialog, int32_t id, bool checked) {
  inner_->SetControlChecked(dialog, id, checked);
}
bool ReplayPlatform::IsControlChecked(DialogHandle dialog, int32_t id) {
  return inner_->IsControlChecked(dialog, id);
}
void ReplayPlatform::SetControlText(DialogHandle dialog, int32_t id, const std::string& text) {
  inner_->SetControlText(dialog, id, text);
}
std::string ReplayPlatform::GetControlText(DialogHandle dialog, int32_t id) {
  return inner_->GetControlText(dialog, id);
}
void ReplayPlatform::EnableControl(DialogHandle dialog, int32_t id, bool enable) {
  inner_->EnableControl(dialog, id, enable);
}
bool ReplayPlatform::IsControlEnabled(DialogHandle dialog, int32_t id) {
  return inner_->IsControlEnabled(dialog, id);
}
void ReplayPlatform::AddListItem(DialogHandle dialog, int32_t id, const std::string& text) {
  inner_->AddListItem(dialog, id, text);
}
void ReplayPlatform::SelectListItem(DialogHandle dialog, int32_t id, int32_t index) {
  inner_->SelectListItem(dialog, id, index);
}
int32_t ReplayPlatform::GetListSelection(DialogHandle dialog, int32_t id) {
  return inner_->GetListSelection(dialog, id);
}
void ReplayPlatform::RequestClose() { inner_->RequestClose(); }

}  // namespace platform::replay
