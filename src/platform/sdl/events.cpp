// Events into messages; keyboard and cursor.
#include <algorithm>

#include "platform/sdl/backend.h"

namespace platform::sdl {

void SdlPlatform::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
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

void SdlPlatform::DeliverClose() {
  if (WindowRecord* main = Main()) {
    queue_.push_back({main->handle, kMsgClose, 0, 0});
  } else {
    PostQuitMessage(0);
  }
}

void SdlPlatform::PumpEvents() {
  CheckFrameBound();
  if (TakeCloseRequest()) DeliverClose();
  if (X11Window::DisplayLost()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
  PollGamepads();
  ServiceSound();
  // A screen that stands still (the title) presents nothing new, so what
  // the window system cleared or resized is drawn again here; but first the
  // program's own paint, which mostly shows a frame itself.
  if (exposed_ && !PaintQueued()) {
    exposed_ = false;
    if (frontLost_) Render();
  }
}

bool SdlPlatform::PaintQueued() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const Message& m) { return m.message == kMsgPaint; });
}

// SDL's wait, or a plain sleep once the display is gone.
bool SdlPlatform::WaitEvent(SDL_Event* e, int ms) {
  if (X11Window::DisplayLost()) {
    SDL_Delay(static_cast<Uint32>(ms));
    return false;
  }
  return SDL_WaitEventTimeout(e, ms) != 0;
}

Point SdlPlatform::WindowToClient(int32_t x, int32_t y) {
  if (!Main()) return {x, y};
  if (!Stretched()) return WindowMap().ToVirtual(x, y);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Point p = WindowToScreen(StretchView(ww, wh), screen_->width, screen_->height, x, y);
  return {p.x - Main()->rect.left, p.y - Main()->rect.top};
}

Point SdlPlatform::ScreenToWindowPoint(int32_t x, int32_t y) {
  if (!Main()) return {x, y};
  if (!Stretched()) return WindowMap().ToReal(Point{x - Main()->rect.left, y - Main()->rect.top});
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return ScreenToWindow(StretchView(ww, wh), screen_->width, screen_->height, x, y);
}

namespace {

// Keyboard, text, pointer, sticks, pads and touch: SDL numbers them together.
bool DeviceEvent(uint32_t type) { return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE; }

}  // namespace

void SdlPlatform::Translate(const SDL_Event& e) {
  // Every wait comes through here, so the screenshot keys work on every
  // screen and in every dialog, and neither the game nor a dialog sees them.
  // A replay's watcher may take them too: they change nothing of the run.
  if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
      IsScreenshotScancode(e.key.keysym.scancode)) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat) TakeScreenshot();
    return;
  }
  // Dropped before the dialogs' painter too: a watcher's click must not
  // change a control of a replayed dialog.
  if (deviceInputIgnored_ && DeviceEvent(e.type)) return;
  painter_.ProcessEvent(e);
  // Whatever the user does may change how an open dialog looks.
  if (DialogsOpen()) dialogsSettleUntil_ = SDL_GetTicks() + kDialogSettleMs;
  bool modal = modalDepth_ > 0;
  switch (e.type) {
    case SDL_QUIT:
      DeliverClose();
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!e.adevice.iscapture) SoundDeviceRemoved(e.adevice.which);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID == SDL_GetWindowID(window_)) TranslateWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      if (e.key.repeat) {
        // Held Tab and arrows walk on, as a desktop's do; Enter, Space and Esc once.
        uint8_t vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        if (modal && (vk == 9 || (vk >= 37 && vk <= 40))) KeyToDialogs(vk);
        break;
      }
      keys_.Key(e.key.keysym.scancode, VirtualKeyFromScancode(e.key.keysym.scancode), down);
      uint8_t vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk != 0 && modal && down) KeyToDialogs(vk);
      if (vk == 0 || modal) break;
      // A key pressed with Alt held is a system key until it is released,
      // even when Alt goes up first: Alt+Enter toggles whatever the order
      // the two keys are let go in.
      bool alt = vk == 18 || keys_.IsDown(18) || (!down && sysKeyDown_[vk]);
      sysKeyDown_[vk] = down && alt;
      uint32_t msg = alt ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
      Post(msg, vk, 1);
      break;
    }
    case SDL_MOUSEMOTION: {
      Point c = WindowToClient(e.motion.x, e.motion.y);
      if (WindowRecord* main = Main()) cursor_ = {c.x + main->rect.left, c.y + main->rect.top};
      if (!modal) Post(kMsgMouseMove, keys_.IsDown(1) ? 1 : 0, PackPoint(c.x, c.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      keys_.Button(e.button.button, VirtualKeyFromMouseButton(e.button.button), down);
      if (e.button.button != SDL_BUTTON_LEFT || modal) break;
      Point c = WindowToClient(e.button.x, e.button.y);
      Post(down ? kMsgLButtonDown : kMsgLButtonUp, down ? 1 : 0, PackPoint(c.x, c.y));
      break;
    }
    default:
      break;
  }
}

void SdlPlatform::TranslateWindowEvent(const SDL_WindowEvent& e) {
  WindowRecord* main = Main();
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (main) queue_.push_back({main->handle, kMsgClose, 0, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (clipping_) ApplyClip();
      Post(kMsgActivateApp, 1, 0);
      Post(kMsgActivate, 1, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      keys_.Clear();  // releases while away are never seen
      sysKeyDown_.fill(false);
      Post(kMsgActivateApp, 0, 0);
      Post(kMsgActivate, 0, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      exposed_ = true;
      frontLost_ = true;
      Post(kMsgPaint, 0, 0);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (main && !fullscreenDesktop_) {
        int32_t width = main->rect.Width(), height = main->rect.Height();
        Point at = DesktopScaleMap().ToVirtual(e.data1 - desktopX_, e.data2 - desktopY_);
        main->rect.left = at.x;
        main->rect.top = at.y;
        main->rect.right = main->rect.left + width;
        main->rect.bottom = main->rect.top + height;
      }
      if (clipping_) ApplyClip();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      exposed_ = true;
      frontLost_ = true;
      if (main && !fullscreenDesktop_) {
        int32_t width = VirtualLength(e.data1, scale_), height = VirtualLength(e.data2, scale_);
        if (width == main->rect.Width() && height == main->rect.Height()) break;
        main->rect.right = main->rect.left + width;
        main->rect.bottom = main->rect.top + height;
        Post(kMsgSize, main->maximized ? 2 : 0, PackSize(width, height));
      }
      if (clipping_) ApplyClip();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (main) {
        main->minimized = true;
        Post(kMsgSize, 1, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (main) {
        main->maximized = true;
        main->minimized = false;
        Post(kMsgSize, 2, PackSize(main->rect.Width(), main->rect.Height()));
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (main) {
        main->maximized = false;
        main->minimized = false;
        Post(kMsgSize, 0, PackSize(main->rect.Width(), main->rect.Height()));
        Post(kMsgPaint, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
      bool wasStretched = Stretched();
      ReadDesktop();
      if (!wasStretched && (screen_->width != desktopWidth_ || screen_->height != desktopHeight_)) {
        screen_->Resize(desktopWidth_, desktopHeight_);
        DisplayModeChanged();
      }
      break;
    }
    default:
      break;
  }
}

bool SdlPlatform::Pop(Message* message) {
  if (queue_.empty()) return false;
  *message = queue_.front();
  queue_.pop_front();
  return true;
}

bool SdlPlatform::PeekMessage(Message* message) {
  PumpEvents();
  ApplyDialogInput();
  RedrawDialogsIfDue();
  if (Pop(message)) return true;
  // A loop that shows frames is paced by the vertical blank: it goes on at
  // once. One that polls without showing anything (the title screens, the
  // pause, a key capture) sleeps here until something happens, so that
  // waiting costs next to nothing.
  if (framesWaited_ != framesAtLastPoll_) {
    framesAtLastPoll_ = framesWaited_;
    return false;
  }
  WaitForEvent(IdleWaitMs());
  return Pop(message);
}

int SdlPlatform::IdleWaitMs() {
  // A replay is paced by its recording's clock, and a run recorded headless
  // polls far more often than a window's idle wait allows.
  if (deviceInputIgnored_) return 1;
  int ms = kIdleWaitMs;
  // A joystick is read, not heard: look at it every frame.
  if (pads_.DeviceOpen()) ms = std::min(ms, kFrameMs);
  if (DialogsSettling()) ms = std::min(ms, DialogRedrawInMs());
  return ms;
}

void SdlPlatform::WaitForEvent(int timeoutMs) {
  SDL_Event e;
  if (WaitEvent(&e, timeoutMs)) {
    Translate(e);
    PumpEvents();
  }
}

bool SdlPlatform::GetMessage(Message* message) {
  for (;;) {
    PumpEvents();
    if (Pop(message)) return message->message != kMsgQuit;
    // Once the quit has been taken by an inner loop, a wait after it would
    // never end: it gets the quit again.
    if (quitting_) {
      *message = {0, kMsgQuit, 0, 0};
      return false;
    }
    // A signal cannot wake SDL's wait, so wake up now and then to look.
    SDL_Event e;
    if (WaitEvent(&e, 100)) Translate(e);
  }
}

// ---------------------------------------------------------------------------
// Keyboard, cursor, joystick

bool SdlPlatform::AsyncKeyDown(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return false;
  SDL_PumpEvents();
  int count = 0;
  const Uint8* live = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < count && sc < kScancodes; ++sc) {
    if (live[sc] && VirtualKeyFromScancode(sc) == virtualKey && !IsScreenshotScancode(sc))
      return true;
  }
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  for (int b = 1; b <= 3; ++b) {
    if ((buttons & SDL_BUTTON(b)) && VirtualKeyFromMouseButton(b) == virtualKey) return true;
  }
  return false;
}

bool SdlPlatform::ClipCursor(const Rect* screenRect) {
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

// Holds the pointer to the clip rectangle where the window now is. On X the
// confinement is made at the client area's true place on the screen: SDL's
// own is off by the window manager's frame.
void SdlPlatform::ApplyClip() {
  if (X11Window::DisplayLost()) return;
  if (!clipping_ || !Main()) {
    if (x11_.Attached()) x11_.Confine(nullptr);
    else SDL_SetWindowMouseRect(window_, nullptr);
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Rect r = clip_;
  if (Stretched()) {
    r = ScreenRectToWindow(StretchView(ww, wh), screen_->width, screen_->height, clip_);
  } else {
    // Every real pixel of the confining virtual pixels.
    const Rect& client = Main()->rect;
    r = WindowMap().ToReal(Rect{r.left - client.left, r.top - client.top,
                                r.right - client.left, r.bottom - client.top});
  }
  r = Intersect(r, {0, 0, ww, wh});
  if (IsEmpty(r)) return;
  SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
  if (x11_.Attached()) x11_.Confine(&sr);
  else SDL_SetWindowMouseRect(window_, &sr);
}

bool SdlPlatform::SetCursorPos(int32_t x, int32_t y) {
  cursor_ = {x, y};
  if (!Main()) return true;
  Point p = ScreenToWindowPoint(x, y);
  SDL_WarpMouseInWindow(window_, p.x, p.y);
  return true;
}

}  // namespace platform::sdl
