// The program's window on the one SDL window.
#include <algorithm>

#include "platform/sdl/backend.h"

namespace platform::sdl {

ClassAtom SdlPlatform::RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) {
  ClassAtom atom = windows_.RegisterClass(name, proc);
  if (!atom) return 0;
  if (icon && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() >= static_cast<size_t>(icon->width) * icon->height * 4) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon->rgba.data()), icon->width, icon->height, 32, icon->width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
  }
  return atom;
}

WindowHandle SdlPlatform::CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                       uint32_t style, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
  // One real window: the program's main window.
  if (Main() || !windows_.FindClass(atom)) return 0;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (x == kDefaultPosition || y == kDefaultPosition) {
    x = std::max((screen_->width - width) / 2, 0);
    y = std::max((screen_->height - height) / 2, 0);
  }
  WindowRecord* w = windows_.Add(atom, title, style, exStyle);
  w->rect = {x, y, x + width, y + height};
  SDL_SetWindowTitle(window_, w->title.c_str());
  ApplyGeometry();
  WindowHandle h = w->handle;
  SendMessage(h, kMsgSize, 0, PackSize(width, height));
  if ((style & kStyleVisible) && Find(h)) ShowWindow(h, kShowShow);
  return h;
}

bool SdlPlatform::DestroyWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // The smoke run's picture of how the window looked when it closed.
  if (!shotPath_.empty() && framesFlushed_ > 0) Render(shotPath_);
  // SDL waits for the server to confirm a hidden window: one that is gone
  // never would.
  bool lost = X11Window::DisplayLost();
  if (!lost) SDL_HideWindow(window_);
  clipping_ = false;
  ApplyClip();
  if (wmFullScreen_ && !lost) SDL_SetWindowFullscreen(window_, 0);
  wmFullScreen_ = fullscreenDesktop_ = false;
  w->visible = false;
  SendMessage(window, kMsgDestroy, 0, 0);
  windows_.Remove(window);
  // Messages still queued for it have no one to go to.
  std::erase_if(queue_, [window](const Message& m) { return m.window == window; });
  return true;
}

bool SdlPlatform::ShowWindow(WindowHandle window, int32_t command) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  bool was = w->visible;
  if (X11Window::DisplayLost()) {
    // As in DestroyWindow: no waiting on a server that is gone.
    w->visible = command != kShowHide;
    return was;
  }
  switch (command) {
    case kShowHide:
      SDL_HideWindow(window_);
      w->visible = false;
      return was;
    case kShowMaximize:
      SDL_ShowWindow(window_);
      SDL_MaximizeWindow(window_);
      break;
    case kShowNormal:
      SDL_ShowWindow(window_);
      if (w->maximized || w->minimized) SDL_RestoreWindow(window_);
      break;
    default:
      SDL_ShowWindow(window_);
      break;
  }
  w->visible = true;
  if (!was && !fullscreenDesktop_ && command != kShowMaximize) PlaceClient();
  if (!was) Post(kMsgPaint, 0, 0);
  return was;
}

bool SdlPlatform::SetWindowStyle(WindowHandle window, uint32_t style) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  w->style = style & ~(kStyleVisible | kStyleMaximize);
  ApplyGeometry();
  // Showing follows the visible bit; clearing it alone hides nothing (a
  // placement with the show flag follows a restyle).
  if ((style & kStyleVisible) && !w->visible) ShowWindow(window, kShowShow);
  return true;
}

bool SdlPlatform::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                               int32_t height, uint32_t flags) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  bool resized = width != w->rect.Width() || height != w->rect.Height();
  w->rect = {x, y, x + width, y + height};
  ApplyGeometry();
  if (resized) SendMessage(window, kMsgSize, w->maximized ? 2 : 0, PackSize(width, height));
  if ((flags & kPosShowWindow) && Find(window)) ShowWindow(window, kShowShow);
  return true;
}

// Puts the SDL window where the program's window is. A borderless window
// covering the desktop, and every window of the stretched mode, is a
// desktop-sized full-screen window; the monitor's mode never changes.
void SdlPlatform::ApplyGeometry() {
  WindowRecord* main = Main();
  if (!main || X11Window::DisplayLost()) return;
  const WindowRecord& w = *main;
  bool bordered = (w.style & kStyleCaption) == kStyleCaption;
  Rect desktop{0, 0, desktopWidth_, desktopHeight_};
  bool full = Stretched() || (!bordered && w.rect == desktop);
  if (full) {
    if (!fullscreenDesktop_) {
      // The window manager's full-screen state keeps panels below and puts
      // the window back itself. Without a window manager that offers it
      // (or away from X, where SDL asks the compositor) a borderless window
      // placed over the monitor is the same to the player.
      bool viaWindowManager = x11_.Attached() ? x11_.WindowManagerFullScreen() : true;
      if (viaWindowManager) {
        wmFullScreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
      }
      if (!wmFullScreen_) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, desktopX_, desktopY_);
        SDL_SetWindowSize(window_, monitorWidth_, monitorHeight_);
      }
    }
    fullscreenDesktop_ = true;
    if (clipping_) ApplyClip();
    return;
  }
  LeaveFullScreen();
  SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
  Rect real = DesktopScaleMap().ToReal(w.rect);
  SDL_SetWindowSize(window_, real.Width(), real.Height());
  SDL_SetWindowPosition(window_, desktopX_ + real.left, desktopY_ + real.top);
  PlaceClient();
  if (clipping_) ApplyClip();
}

// SDL places a window by the frame it last heard of, which a change of
// border or state has just made stale, and a window manager places a new
// window where it likes: the client area is put exactly where it belongs.
void SdlPlatform::PlaceClient() {
  WindowRecord* main = Main();
  if (!main || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) return;
  Rect real = DesktopScaleMap().ToReal(main->rect);
  x11_.MoveClientTo(desktopX_ + real.left, desktopY_ + real.top);
}

void SdlPlatform::LeaveFullScreen() {
  if (wmFullScreen_) SDL_SetWindowFullscreen(window_, 0);
  wmFullScreen_ = fullscreenDesktop_ = false;
}

void SdlPlatform::DisplayModeChanged() {
  ApplyGeometry();
  if (Main())
    Post(kMsgDisplayChange, static_cast<uintptr_t>(screen_->bits),
         PackSize(screen_->width, screen_->height));
}

}  // namespace platform::sdl
