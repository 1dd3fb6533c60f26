// The program's window on one real window of the system.
#include <algorithm>

#include "platform/win32/backend.h"

namespace platform::win32 {

namespace {

// Name of the one class registered for the real window.
constexpr wchar_t kClassName[] = L"ZentrovaWindow";
// A fixed-size frame with caption, system menu and minimize box, but no sizing border or maximize
// box.
constexpr DWORD kFramedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// WM_NCCREATE arrives before the window is usable. Its create parameters carry the Win32Platform
// passed to CreateWindowExW, which is stored in the window's user data. Messages arriving with no
// stored pointer get the system's default handling.
LRESULT CALLBACK RealWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->HandleWindowMessage(hwnd, message, wParam, lParam);
}

}  // namespace

// Builds an icon from top-down RGBA pixels in two parts: a 32-bit DIB section whose bitfield masks
// describe BGRA order, and a 1-bit mask bitmap that CreateIconIndirect takes. Both bitmaps are
// deleted once the icon is made. The result is null if the DIB section cannot be created.
HICON IconFromRgba(const Icon& icon) {
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = icon.width;
  h.bV5Height = -icon.height;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  // The screen device context is needed only to create the section.
  HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!colour) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  // Red and blue are swapped: pixel 0 takes rgba[2] as byte 0 (blue) and rgba[0] as byte 2 (red),
  // with green and alpha kept in place.
  for (size_t i = 0; i < static_cast<size_t>(icon.width) * icon.height; ++i) {
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON result = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return result;
}

// Uses the primary monitor's rectangle, or the system's screen size when monitor information is
// unavailable. From that it derives the scale and the desktop size the program sees in virtual
// pixels.
void Win32Platform::ReadDesktop() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(monitor, &info)) r = info.rcMonitor;
  monitor_ = Rect{r.left, r.top, r.right, r.bottom};
  scale_ = EffectiveScale(options_.port.scale, monitor_.Width(), monitor_.Height());
  desktopWidth_ = VirtualLength(monitor_.Width(), scale_);
  desktopHeight_ = VirtualLength(monitor_.Height(), scale_);
}

// The class goes into the program's own table. The icon is used only if its buffer holds at least
// width × height × 4 bytes, for example 4096 for 32 by 32. A new icon destroys the old one and is
// sent to the real window at once if it exists.
ClassAtom Win32Platform::RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) {
  ClassAtom atom = windows_.RegisterClass(name, proc);
  if (!atom) return 0;
  if (icon && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() >= static_cast<size_t>(icon->width) * icon->height * 4) {
    if (icon_) DestroyIcon(icon_);
    icon_ = IconFromRgba(*icon);
    if (hwnd_ && icon_) {
      ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
      ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    }
  }
  return atom;
}

void Win32Platform::MakeRealWindow(const WindowRecord& w) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The system class is registered once; after a failed registration, the next call tries again.
  if (!classRegistered_) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = RealWindowProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon resource, else the one it registered its class with.
    c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    c.lpszClassName = kClassName;
    classRegistered_ = RegisterClassExW(&c) != 0;
  }
  // 640 by 480 is only a starting size, since CreateWindow follows with ApplyGeometry. this rides
  // in the create parameters for RealWindowProc.
  hwnd_ = CreateWindowExW(0, kClassName, Wide(w.title).c_str(), kFramedStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, this);
  // An icon registered before the window existed is applied here.
  if (hwnd_ && icon_) {
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
}

WindowHandle Win32Platform::CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                         uint32_t style, int32_t x, int32_t y, int32_t width,
                                         int32_t height) {
  // One real window: the program's main window.
  if (Main() || !windows_.FindClass(atom)) return 0;
  // Sizes are raised to at least 1 pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A default position centres the window on the program's screen, clamped at 0: for example, 320
  // wide on a 640 screen gives x 160.
  if (x == kDefaultPosition || y == kDefaultPosition) {
    x = std::max((screen_->width - width) / 2, 0);
    y = std::max((screen_->height - height) / 2, 0);
  }
  WindowRecord* w = windows_.Add(atom, title, style, exStyle);
  w->rect = {x, y, x + width, y + height};
  MakeRealWindow(*w);
  // If the real window cannot be made, the record is removed again, so no program window exists
  // without one.
  if (!hwnd_) {
    windows_.Remove(w->handle);
    return 0;
  }
  ApplyGeometry();
  WindowHandle h = w->handle;
  // The procedure handling kMsgSize may destroy the window, so Find is checked before showing it
  // and before returning the handle.
  SendMessage(h, kMsgSize, 0, PackPoint(width, height));
  if ((style & kStyleVisible) && Find(h)) ShowWindow(h, kShowShow);
  return Find(h) ? h : 0;
}

bool Win32Platform::DestroyWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // Cursor clipping is turned off first. The procedure then gets kMsgDestroy while its record
  // still exists, and only after that are the record and the real window removed.
  clipping_ = false;
  ApplyClip();
  w->visible = false;
  SendMessage(window, kMsgDestroy, 0, 0);
  windows_.Remove(window);
  if (hwnd_) {
    HWND gone = hwnd_;
    // hwnd_ is cleared before the system call, so code reached during destruction finds no real
    // window.
    hwnd_ = nullptr;
    ::DestroyWindow(gone);
  }
  // Messages still queued for it have no one to go to.
  std::erase_if(queue_, [window](const Message& m) { return m.window == window; });
  return true;
}

void Win32Platform::SetWindowData(WindowHandle window, void* data) {
  if (WindowRecord* w = Find(window)) w->data = data;
}

void* Win32Platform::GetWindowData(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w ? w->data : nullptr;
}

bool Win32Platform::ShowWindow(WindowHandle window, int32_t command) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // Returns whether the window was visible before the call.
  bool was = w->visible;
  if (command == kShowHide) {
    ::ShowWindow(hwnd_, SW_HIDE);
    w->visible = false;
    return was;
  }
  w->visible = true;
  ::ShowWindow(hwnd_, command == kShowNormal && w->minimized ? SW_RESTORE : SW_SHOW);
  ApplyGeometry();
  // A window that becomes visible gets a kMsgPaint posted.
  if (!was) Post(kMsgPaint, 0, 0);
  return was;
}

bool Win32Platform::IsWindowVisible(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w && w->visible;
}

uint32_t Win32Platform::GetWindowStyle(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (!w) return 0;
  // The visible and maximized bits come from the record's state, since SetWindowStyle strips them
  // from the stored style.
  return w->style | (w->visible ? kStyleVisible : 0u) | (w->maximized ? kStyleMaximize : 0u);
}

bool Win32Platform::SetWindowStyle(WindowHandle window, uint32_t style) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // Those two bits are kept only as record state, never in style.
  w->style = style & ~(kStyleVisible | kStyleMaximize);
  ApplyGeometry();
  // Showing follows the visible bit; clearing it alone hides nothing (a
  // placement with the show flag follows a restyle).
  if ((style & kStyleVisible) && !w->visible) ShowWindow(window, kShowShow);
  return true;
}

bool Win32Platform::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                                 int32_t height, uint32_t flags) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  // kMsgSize is sent only when the size changed, with wParam 2 for a maximized window. The
  // procedure may destroy the window, hence the Find before showing.
  bool resized = width != w->rect.Width() || height != w->rect.Height();
  w->rect = {x, y, x + width, y + height};
  ApplyGeometry();
  if (resized) SendMessage(window, kMsgSize, w->maximized ? 2 : 0, PackPoint(width, height));
  if ((flags & kPosShowWindow) && Find(window)) ShowWindow(window, kShowShow);
  return true;
}

bool Win32Platform::GetWindowRect(WindowHandle window, Rect* outer) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  *outer = w->rect;
  return true;
}

bool Win32Platform::GetClientRect(WindowHandle window, Rect* client) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  *client = {0, 0, w->rect.Width(), w->rect.Height()};
  return true;
}

bool Win32Platform::ClientToScreen(WindowHandle window, Point* point) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // The client origin is the outer top-left corner, for the same reason.
  point->x += w->rect.left;
  point->y += w->rect.top;
  return true;
}

bool Win32Platform::SetWindowTitle(WindowHandle window, const char* title) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // A null title is stored as empty.
  w->title = title ? title : "";
  if (hwnd_) SetWindowTextW(hwnd_, Wide(w->title).c_str());
  return true;
}

std::string Win32Platform::GetWindowTitle(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w ? w->title : std::string();
}

bool Win32Platform::ActivateWindow(WindowHandle window) {
  if (!Find(window)) return false;
  if (hwnd_) SetForegroundWindow(hwnd_);
  return true;
}

intptr_t Win32Platform::DefWindowProc(WindowHandle window, uint32_t message, uintptr_t,
                                      intptr_t) {
  // Only kMsgClose has a default action; every message returns 0.
  if (message == kMsgClose) DestroyWindow(window);
  return 0;
}

intptr_t Win32Platform::DispatchMessage(const Message& message) {
  // What the window system uncovers is erased before it is painted, so no
  // stale picture stays beside the frame after a move or a mode change.
  if (message.message == kMsgPaint) SendMessage(message.window, kMsgEraseBackground, 0, 0);
  // The result is whatever SendMessage returns for the message itself.
  return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

bool Win32Platform::ClientScreenRect(WindowHandle window, Rect* rect) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  *rect = w->rect;
  return true;
}

// Puts the real window where the program's window is. A borderless window
// covering the desktop, and every window of the stretched mode, covers the
// monitor without a frame; the monitor's own mode never changes.
void Win32Platform::ApplyGeometry() {
  WindowRecord* main = Main();
  if (!main || !hwnd_) return;
  const WindowRecord& w = *main;
  // Bordered only when every bit of kStyleCaption is set.
  const bool bordered = (w.style & kStyleCaption) == kStyleCaption;
  const Rect desktop{0, 0, desktopWidth_, desktopHeight_};
  // A borderless window at (0, 0) sized exactly desktopWidth_ by desktopHeight_ counts as
  // fullscreen; one pixel smaller does not.
  fullscreen_ = Stretched() || (!bordered && w.rect == desktop);
  const DWORD visible = w.visible ? WS_VISIBLE : 0;
  // placing_ is true only while the calls below restyle and move the real window.
  placing_ = true;
  if (fullscreen_) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, WS_POPUP | visible);
    ::SetWindowPos(hwnd_, HWND_TOP, monitor_.left, monitor_.top, monitor_.Width(),
                   monitor_.Height(), SWP_FRAMECHANGED | SWP_NOACTIVATE);
  } else {
    const DWORD style = bordered ? kFramedStyle : WS_POPUP;
    // The program's rectangle is mapped from virtual to real pixels and shifted by the monitor's
    // origin. AdjustWindowRectEx then grows it, so the client area rather than the frame matches
    // it.
    Rect real = DesktopScaleMap().ToReal(w.rect);
    RECT r{monitor_.left + real.left, monitor_.top + real.top, monitor_.left + real.right,
           monitor_.top + real.bottom};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style | visible);
    ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
  placing_ = false;
  // wholeDue_ makes the next Render repaint everything; InvalidateRect asks for a paint without
  // erasing.
  wholeDue_ = true;
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Clipping is re-applied so it follows the new placement.
  if (clipping_) ApplyClip();
}

void Win32Platform::DisplayModeChanged() {
  ApplyGeometry();
  // Posted only while a main window exists, with the bit depth as wParam and the packed width and
  // height as lParam.
  if (Main())
    Post(kMsgDisplayChange, static_cast<uintptr_t>(screen_->bits),
         PackPoint(screen_->width, screen_->height));
}

}  // namespace platform::win32
