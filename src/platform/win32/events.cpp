// The real window's messages into the program's; keyboard, pointer and
// gamepads.
#include <algorithm>

#include "platform/screen/shown_frame.h"
#include "platform/win32/backend.h"

namespace platform::win32 {

namespace {
// A mouse message's point: signed, for a pointer held off the client area.
int32_t PointX(LPARAM lParam) { return static_cast<int16_t>(LOWORD(lParam)); }
int32_t PointY(LPARAM lParam) { return static_cast<int16_t>(HIWORD(lParam)); }
constexpr uint8_t kVkEscape = 27;
}  // namespace

void Win32Platform::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowRecord* main = Main();
  if (!main) return;
  WindowHandle h = main->handle;
  // The pointer's latest place is all that matters, and a window repaints
  // once however often it was uncovered.
  if (message == kMsgMouseMove && !queue_.empty() && queue_.back().message == kMsgMouseMove &&
      queue_.back().window == h) {
    queue_.back().wParam = wParam;
    queue_.back().lParam = lParam;
    return;
  }
  if (message == kMsgPaint) {
    for (const Message& m : queue_)
      if (m.message == kMsgPaint && m.window == h) return;
  }
  queue_.push_back({h, message, wParam, lParam});
}

bool Win32Platform::Pop(Message* message) {
  if (queue_.empty()) return false;
  *message = queue_.front();
  queue_.pop_front();
  return true;
}

void Win32Platform::DeliverClose() {
  if (WindowRecord* main = Main()) {
    queue_.push_back({main->handle, kMsgClose, 0, 0});
  } else {
    PostQuitMessage(0);
  }
}

void Win32Platform::PumpReal() {
  CheckFrameBound();
  if (closeRequested_.exchange(false)) DeliverClose();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    if (RealDialogMessage(&msg)) continue;
    DispatchMessageW(&msg);
  }
  PollGamepads();
}

void Win32Platform::WaitForInput(DWORD timeoutMs) {
  MsgWaitForMultipleObjectsEx(1, &closeEvent_, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

bool Win32Platform::PeekMessage(Message* message) {
  PumpReal();
  if (Pop(message)) return true;
  // A loop that shows frames is paced by the vertical blank: it goes on at
  // once. One that polls without showing anything (the title screens, the
  // pause, a key capture) sleeps here until something happens, so that
  // waiting costs next to nothing.
  if (framesWaited_ != framesAtLastPoll_) {
    framesAtLastPoll_ = framesWaited_;
    return false;
  }
  // A replay is paced by its recording's clock; a joystick is read, not heard.
  DWORD ms = deviceInputIgnored_ ? 1 : pads_.Present() ? kFrameMs : kIdleWaitMs;
  WaitForInput(ms);
  PumpReal();
  return Pop(message);
}

bool Win32Platform::GetMessage(Message* message) {
  for (;;) {
    PumpReal();
    if (Pop(message)) return message->message != kMsgQuit;
    // Once the quit has been taken by an inner loop, a wait after it would
    // never end: it gets the quit again.
    if (quitting_) {
      *message = {0, kMsgQuit, 0, 0};
      return false;
    }
    WaitForInput(kIdleWaitMs);
  }
}

LRESULT Win32Platform::HandleWindowMessage(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  WindowRecord* main = Main();
  switch (message) {
    case WM_CLOSE:
      DeliverClose();
      return 0;
    case WM_QUERYENDSESSION:
      RaiseCloseRequest();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) RaiseCloseRequest();
      return 0;
    case WM_ACTIVATEAPP:
      Activated(wParam != 0);
      return 0;
    case WM_PAINT:
      PaintNow();
      Post(kMsgPaint, 0, 0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOVE:
      if (main && !placing_ && !fullscreen_) {
        const int32_t width = main->rect.Width(), height = main->rect.Height();
        Point at = DesktopScaleMap().ToVirtual(PointX(lParam) - monitor_.left,
                                               PointY(lParam) - monitor_.top);
        main->rect = {at.x, at.y, at.x + width, at.y + height};
      }
      if (clipping_) ApplyClip();
      return 0;
    case WM_SIZE:
      if (!main) return 0;
      if (wParam == SIZE_MINIMIZED) {
        main->minimized = true;
        Post(kMsgSize, 1, 0);
      } else if (main->minimized) {
        main->minimized = false;
        wholeDue_ = true;
        Post(kMsgSize, 0, PackPoint(main->rect.Width(), main->rect.Height()));
        Post(kMsgPaint, 0, 0);
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        UpdateCursor();
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      KeyMessage(message, wParam, lParam);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      return 0;
    case WM_SYSCOMMAND:
      // Alt alone would open the window menu and stop the game.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      MouseMessage(message, lParam);
      return 0;
    case WM_DISPLAYCHANGE: {
      const bool wasStretched = Stretched();
      ReadDesktop();
      if (!wasStretched && (screen_->width != desktopWidth_ || screen_->height != desktopHeight_)) {
        screen_->Resize(desktopWidth_, desktopHeight_);
        DisplayModeChanged();
      } else {
        ApplyGeometry();
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Platform::Activated(bool active) {
  active_ = active;
  if (!active) {
    keys_.Clear();  // releases while away are never seen
    sysKeyDown_.fill(false);
  }
  // The pointer is free while another program is in front.
  ApplyClip();
  Post(kMsgActivateApp, active ? 1 : 0, 0);
  Post(kMsgActivate, active ? 1 : 0, 0);
}

void Win32Platform::KeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const auto vk = static_cast<uint8_t>(wParam & 0xFF);
  const bool repeat = down && (lParam & (1 << 30)) != 0;
  // The screenshot keys, taken first so that neither the game nor a dialog
  // sees them. PrintScreen often comes up without ever coming down.
  if (vk == VK_SNAPSHOT || vk == VK_F12) {
    if (vk == VK_F12 ? down && !repeat : !down) TakeScreenshot();
    return;
  }
  if (deviceInputIgnored_ || repeat) return;
  const int physical = static_cast<int>(((lParam >> 16) & 0xFF) | (((lParam >> 24) & 1) << 8));
  keys_.Key(physical, vk, down);
  if (modalDepth_ > 0) return;
  // A key pressed with Alt held is a system key until it is released, even
  // when Alt goes up first: Alt+Enter toggles whatever the order the two
  // keys are let go in.
  const bool alt = vk == VK_MENU || keys_.IsDown(VK_MENU) || (!down && sysKeyDown_[vk]);
  sysKeyDown_[vk] = down && alt;
  if (alt && down && vk == VK_F4) {
    DeliverClose();
    return;
  }
  Post(alt ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp), vk, 1);
}

void Win32Platform::MouseMessage(UINT message, LPARAM lParam) {
  if (deviceInputIgnored_) return;
  const Point c = RealToClient(PointX(lParam), PointY(lParam));
  if (WindowRecord* main = Main()) cursor_ = {c.x + main->rect.left, c.y + main->rect.top};
  const bool modal = modalDepth_ > 0;
  switch (message) {
    case WM_MOUSEMOVE:
      if (!modal) Post(kMsgMouseMove, keys_.IsDown(1) ? 1 : 0, PackPoint(c.x, c.y));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      const bool down = message == WM_LBUTTONDOWN;
      if (down) SetCapture(hwnd_);
      else ReleaseCapture();
      keys_.Button(0, 1, down);
      if (!modal) Post(down ? kMsgLButtonDown : kMsgLButtonUp, down ? 1 : 0, PackPoint(c.x, c.y));
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      keys_.Button(1, 2, message == WM_RBUTTONDOWN);
      break;
    default:
      keys_.Button(2, 4, message == WM_MBUTTONDOWN);
      break;
  }
}

Viewport Win32Platform::StretchView() const {
  const Rect client = ClientSize();
  return FitAspect(screen_->width, screen_->height, client.Width(), client.Height());
}

Rect Win32Platform::ClientSize() const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  return Rect{0, 0, r.right, r.bottom};
}

// A point of the real client area to the program's client coordinates.
Point Win32Platform::RealToClient(int32_t x, int32_t y) const {
  const WindowRecord* main = windows_.Windows().empty() ? nullptr : &windows_.Windows().begin()->second;
  if (!main) return {x, y};
  if (!Stretched()) return WindowMap().ToVirtual(x, y);
  Point p = WindowToScreen(StretchView(), screen_->width, screen_->height, x, y);
  return {p.x - main->rect.left, p.y - main->rect.top};
}

// A point of the virtual screen to the real client area.
Point Win32Platform::ScreenToReal(int32_t x, int32_t y) const {
  const WindowRecord* main = windows_.Windows().empty() ? nullptr : &windows_.Windows().begin()->second;
  if (!main) return {x, y};
  if (!Stretched()) return WindowMap().ToReal(Point{x - main->rect.left, y - main->rect.top});
  return ScreenToWindow(StretchView(), screen_->width, screen_->height, x, y);
}

bool Win32Platform::AsyncKeyDown(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255 || !active_ || deviceInputIgnored_) return false;
  if (virtualKey == VK_SNAPSHOT || virtualKey == VK_F12) return false;
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

int32_t Win32Platform::ShowCursor(bool show) {
  cursorCounter_ += show ? 1 : -1;
  UpdateCursor();
  return cursorCounter_;
}

void Win32Platform::UpdateCursor() {
  // Dialogs need the pointer even where the game hides it.
  const bool show = cursorCounter_ >= 0 || DialogsOpen();
  POINT p;
  if (!hwnd_ || !::GetCursorPos(&p) || WindowFromPoint(p) != hwnd_) return;
  SetCursor(show ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
}

bool Win32Platform::ClipCursor(const Rect* screenRect) {
  if (!screenRect) {
    clipping_ = false;
    ApplyClip();
    return true;
  }
  if (IsEmpty(*screenRect)) return false;
  clipping_ = true;
  clip_ = *screenRect;
  ApplyClip();
  return true;
}

// Holds the pointer to the clip rectangle where the window now is, with the
// system's own confinement; never while another program is in front.
void Win32Platform::ApplyClip() {
  if (!clipping_ || !Main() || !active_ || !hwnd_) {
    ::ClipCursor(nullptr);
    return;
  }
  const Rect client = ClientSize();
  Rect r;
  if (Stretched()) {
    r = ScreenRectToWindow(StretchView(), screen_->width, screen_->height, clip_);
  } else {
    // Every real pixel of the confining virtual pixels.
    const Rect& w = Main()->rect;
    r = WindowMap().ToReal(Rect{clip_.left - w.left, clip_.top - w.top, clip_.right - w.left,
                                clip_.bottom - w.top});
  }
  r = Intersect(r, client);
  if (IsEmpty(r)) return;
  POINT origin{0, 0};
  ::ClientToScreen(hwnd_, &origin);
  RECT real{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
  ::ClipCursor(&real);
}

bool Win32Platform::SetCursorPos(int32_t x, int32_t y) {
  cursor_ = {x, y};
  if (!Main() || !hwnd_) return true;
  Point p = ScreenToReal(x, y);
  POINT real{p.x, p.y};
  ::ClientToScreen(hwnd_, &real);
  ::SetCursorPos(real.x, real.y);
  return true;
}

// --- Joystick -----------------------------------------------------------------

// Joystick 0 is always there: a missing device reads as centred with no
// button down, so that a gamepad plugged in at any moment takes over at once.
bool Win32Platform::JoystickGetCaps(JoystickCaps* caps) {
  pads_.Update(TickCount());
  *caps = JoystickCaps{0, 65535};
  return true;
}

bool Win32Platform::JoystickGetPosition(JoystickPosition* position) {
  pads_.Update(TickCount());
  *position = deviceInputIgnored_ ? JoystickPosition{} : pads_.Position(options_.port.gamepadDeadzone);
  return true;
}

// Start is ESC while held.
void Win32Platform::PollGamepads() {
  pads_.Update(TickCount());
  const bool start = pads_.StartButtonDown() && !deviceInputIgnored_;
  if (start == padEscape_) return;
  padEscape_ = start;
  keys_.DeviceKey(kVkEscape, start);
  if (modalDepth_ == 0) Post(start ? kMsgKeyDown : kMsgKeyUp, kVkEscape, 1);
}

void Win32Platform::TakeScreenshot() {
  WindowRecord* main = Main();
  if (!main) return;  // nothing shown yet
  SaveShownFrame(*screen_, Point{main->rect.left, main->rect.top}, options_.port.screenshotDir);
}

}  // namespace platform::win32
