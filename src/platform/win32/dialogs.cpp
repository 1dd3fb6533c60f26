// Dialogs as the system's own, built from the same templates, and message
// boxes. The control state stays in the shared dialog manager: a control the
// player uses changes it as the simulated control would, the procedure
// hears of it, and the controls show the state again.
#include <algorithm>

#include "platform/win32/backend.h"
#include "platform/win32/dialog_template.h"

namespace platform::win32 {

namespace {

Win32Platform* Owner(HWND dialog) {
  return reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

INT_PTR CALLBACK RealDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      if (Win32Platform* self = Owner(dialog))
        self->RealCommand(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_CLOSE:
      // Only the program's own buttons end its dialogs.
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

}  // namespace

HWND Win32Platform::MakeRealDialog(DialogHandle dialog, HWND owner) {
  LiveDialog* d = DialogState().Find(dialog);
  if (!d) return nullptr;
  std::vector<WORD> bytes = BuildDialogTemplate(d->tmpl, d->modal);
  HWND hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                         reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
                                         RealDialogProc, reinterpret_cast<LPARAM>(this));
  if (!hwnd) return nullptr;
  RealDialog real{dialog, hwnd, {}};
  for (const LiveControl& c : d->controls) {
    if (c.def.kind != ControlKind::Icon || c.def.icon.width <= 0) continue;
    HICON icon = IconFromRgba(c.def.icon);
    if (!icon) continue;
    real.icons.push_back(icon);
    HWND control = GetDlgItem(hwnd, c.def.id < 0 ? 0xFFFF : c.def.id);
    // Icons without an id: find them by their place in the template.
    if (c.def.id < 0) {
      const size_t index = static_cast<size_t>(&c - d->controls.data());
      control = GetWindow(hwnd, GW_CHILD);
      for (size_t i = 0; control && i < index; ++i) control = GetWindow(control, GW_HWNDNEXT);
    }
    if (control) ::SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  realDialogs_.push_back(real);
  SyncRealDialog(dialog);
  ::ShowWindow(hwnd, SW_SHOW);
  UpdateCursor();
  return hwnd;
}

void Win32Platform::DropRealDialog(DialogHandle dialog) {
  auto it = std::find_if(realDialogs_.begin(), realDialogs_.end(),
                         [&](const RealDialog& r) { return r.handle == dialog; });
  if (it == realDialogs_.end()) return;
  ::DestroyWindow(it->hwnd);
  for (HICON icon : it->icons) DestroyIcon(icon);
  realDialogs_.erase(it);
  // What the dialog covered is the program's to draw again.
  Post(kMsgPaint, 0, 0);
  UpdateCursor();
}

HWND Win32Platform::RealHandle(DialogHandle dialog) const {
  for (const RealDialog& r : realDialogs_)
    if (r.handle == dialog) return r.hwnd;
  return nullptr;
}

// The manager's state onto the controls, after the program or the player
// changed it.
void Win32Platform::SyncRealDialog(DialogHandle dialog) {
  HWND hwnd = RealHandle(dialog);
  LiveDialog* d = DialogState().Find(dialog);
  if (!hwnd || !d) return;
  const bool was = syncing_;
  syncing_ = true;
  EnableWindow(hwnd, d->enabled);
  for (const LiveControl& c : d->controls) {
    if (c.def.id < 0) continue;
    HWND control = GetDlgItem(hwnd, c.def.id);
    if (!control) continue;
    EnableWindow(control, c.enabled);
    switch (c.def.kind) {
      case ControlKind::RadioButton:
      case ControlKind::CheckBox:
        ::SendMessageW(control, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case ControlKind::ListBox:
      case ControlKind::DropDownList: {
        const bool list = c.def.kind == ControlKind::ListBox;
        const LRESULT count = ::SendMessageW(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        if (count != static_cast<LRESULT>(c.items.size())) {
          ::SendMessageW(control, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
          for (const std::string& item : c.items)
            ::SendMessageW(control, list ? LB_ADDSTRING : CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Wide(item).c_str()));
        }
        ::SendMessageW(control, list ? LB_SETCURSEL : CB_SETCURSEL,
                       static_cast<WPARAM>(c.selected), 0);
        break;
      }
      case ControlKind::Icon:
        break;
      default: {
        wchar_t now[256] = {};
        GetWindowTextW(control, now, 255);
        const std::wstring text = Wide(c.text);
        if (text != now) SetWindowTextW(control, text.c_str());
        break;
      }
    }
  }
  syncing_ = was;
}

// The player used a control: it changes as the shared state says, and the
// procedure gets its command (it may end the dialog or start a loop of its own).
void Win32Platform::RealCommand(HWND hwnd, int32_t id, uint32_t code, HWND control) {
  if (syncing_ || deviceInputIgnored_) return;
  DialogHandle dialog = 0;
  for (const RealDialog& r : realDialogs_)
    if (r.hwnd == hwnd) dialog = r.handle;
  LiveControl* c = DialogState().FindControl(dialog, id);
  if (!c) return;
  bool send = false;
  switch (c->def.kind) {
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE)
        send = DialogState().Select(dialog, id,
                                    static_cast<int32_t>(::SendMessageW(control, LB_GETCURSEL, 0, 0)));
      break;
    case ControlKind::DropDownList:
      if (code == CBN_SELCHANGE)
        send = DialogState().Select(dialog, id,
                                    static_cast<int32_t>(::SendMessageW(control, CB_GETCURSEL, 0, 0)));
      break;
    default:
      if (code == BN_CLICKED) send = DialogState().Click(dialog, id);
      break;
  }
  SyncRealDialog(dialog);
  if (send) DialogState().SendCommand(dialog, id);
}

// Keys aimed at a dialog still reach the keyboard state (the key capture
// reads it), and the dialog's own keys (Tab, arrows, Space, Enter) work it.
bool Win32Platform::RealDialogMessage(MSG* msg) {
  if (realDialogs_.empty()) return false;
  const bool toDialog = msg->hwnd && msg->hwnd != hwnd_;
  if (toDialog && IsKeyMessage(msg->message)) {
    const auto vk = static_cast<uint8_t>(msg->wParam & 0xFF);
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (vk == VK_SNAPSHOT || vk == VK_F12) {
      if (vk == VK_F12 ? down && !(msg->lParam & (1 << 30)) : !down) TakeScreenshot();
      return true;
    }
    if (!deviceInputIgnored_) {
      const int physical =
          static_cast<int>(((msg->lParam >> 16) & 0xFF) | (((msg->lParam >> 24) & 1) << 8));
      keys_.Key(physical, vk, down);
    }
  }
  if (deviceInputIgnored_ && toDialog &&
      (IsKeyMessage(msg->message) ||
       (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)))
    return true;  // a watcher's keys and clicks change no replayed dialog
  for (const RealDialog& r : realDialogs_)
    if (IsDialogMessageW(r.hwnd, msg)) return true;
  return false;
}

int32_t Win32Platform::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                      DialogProc proc, void* context) {
  DialogHandle h = DialogState().Create(dialog, owner, 0, proc, context, true);
  ++modalDepth_;
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = -1;
  HWND real = MakeRealDialog(h, hwnd_);
  if (hwnd_) EnableWindow(hwnd_, FALSE);
  if (real) SetForegroundWindow(real);
  // The program's windows go on getting their messages beneath the dialog;
  // the quit message ends it (and is posted again for the program's loop).
  while (real && !DialogState().Finished(h, &result) && !quitting_) {
    PumpReal();
    Message m;
    bool quit = false;
    while (!quit && Pop(&m)) {
      if (m.message == kMsgQuit) {
        PostQuitMessage(static_cast<int32_t>(m.wParam));
        quit = true;
      } else {
        DispatchMessage(m);
      }
    }
    if (quit || DialogState().Finished(h, &result)) break;
    WaitForInput(kFrameMs);
  }
  DialogState().Finished(h, &result);
  if (hwnd_) EnableWindow(hwnd_, TRUE);
  --modalDepth_;
  DropRealDialog(h);
  DialogState().Destroy(h);
  if (hwnd_) SetForegroundWindow(hwnd_);
  return result;
}

DialogHandle Win32Platform::CreateModelessDialog(const DialogTemplate& dialog,
                                                 DialogHandle owner) {
  DialogHandle h = DialogState().Create(dialog, 0, owner, nullptr, nullptr, false);
  HWND ownerWindow = RealHandle(owner);
  MakeRealDialog(h, ownerWindow ? ownerWindow : hwnd_);
  return h;
}

void Win32Platform::DestroyDialog(DialogHandle dialog) {
  DropRealDialog(dialog);
  DialogState().Destroy(dialog);
}

namespace {

// A close asked while a message box is up answers it as closing the
// program would: No, or OK.
Win32Platform* gBoxOwner = nullptr;
UINT gBoxAnswer = IDOK;

BOOL CALLBACK EndBox(HWND hwnd, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 15);
  if (std::wstring(name) == L"#32770" && ::IsWindowVisible(hwnd)) EndDialog(hwnd, gBoxAnswer);
  return TRUE;
}

void CALLBACK BoxTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (gBoxOwner && gBoxOwner->CloseAsked()) EnumThreadWindows(GetCurrentThreadId(), EndBox, 0);
}

}  // namespace

int32_t Win32Platform::MessageBox(WindowHandle, const std::string& text,
                                  const std::string& caption, uint32_t type) {
  const bool yesNo = (type & 0xF) == kBoxYesNo;
  UINT flags = (yesNo ? MB_YESNO : MB_OK) | MB_SETFOREGROUND;
  if (type & kBoxIconQuestion) flags |= MB_ICONQUESTION;
  if (type & kBoxDefaultSecond) flags |= MB_DEFBUTTON2;
  HWND owner = realDialogs_.empty() ? hwnd_ : realDialogs_.back().hwnd;
  ++modalDepth_;
  Win32Platform* outer = gBoxOwner;
  gBoxOwner = this;
  gBoxAnswer = yesNo ? IDNO : IDOK;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, BoxTimer);
  int answer = CloseAsked() ? 0 : MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), flags);
  KillTimer(nullptr, timer);
  gBoxOwner = outer;
  --modalDepth_;
  // Closing the program is no consent to anything: No, or OK.
  if (answer != kAnswerYes && answer != kAnswerNo && answer != kAnswerOk)
    answer = yesNo ? kAnswerNo : kAnswerOk;
  if (yesNo && answer == kAnswerOk) answer = kAnswerNo;
  return answer;
}

}  // namespace platform::win32
