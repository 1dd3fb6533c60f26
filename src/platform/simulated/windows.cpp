// The simulated desktop's window layer.
#include <algorithm>

#include "platform/simulated/desktop.h"

namespace platform::simulated {

namespace {
constexpr int32_t kCaptionHeight = 19;
constexpr int32_t kToolCaptionHeight = 15;
// Visibility and the maximized state are kept in the record's own flags, so these two bits are
// dropped from the stored style; GetWindowStyle adds them back.
constexpr uint32_t kStyleKept = ~(kStyleVisible | kStyleMaximize);
}  // namespace

// The first frame style found sets one border width for all four sides. The caption counts only
// when every bit of kStyleCaption is set, and it is shorter for tool windows. A thick frame with a
// caption gives {4, 23, 4, 4}.
FrameInsets InsetsFor(uint32_t style, uint32_t exStyle) {
  int32_t border = 0;
  if (style & kStyleThickFrame)
    border = 4;
  else if (style & kStyleDialogFrame)
    border = 3;
  else if (style & kStyleBorder)
    border = 1;
  int32_t caption = 0;
  if ((style & kStyleCaption) == kStyleCaption)
    caption = (exStyle & kExStyleToolWindow) ? kToolCaptionHeight : kCaptionHeight;
  return FrameInsets{border, border + caption, border, border};
}

ClassAtom Desktop::RegisterWindowClass(const char* name, WindowProc proc, const Icon*) {
  return windows_.RegisterClass(name, proc);
}

bool Desktop::UnregisterWindowClass(ClassAtom atom) {
  return windows_.UnregisterClass(atom);
}

WindowRec* Desktop::FindWindow(WindowHandle window) { return windows_.Find(window); }

WindowHandle Desktop::MainWindow() const {
  // Handles grow, so the first window still alive has the lowest handle.
  const auto& all = windows_.Windows();
  // Tool windows are passed over, so the oldest other window wins; if there are only tool windows,
  // the oldest of them is used, and 0 means there are no windows.
  for (const auto& [h, w] : all)
    if (!(w.exStyle & kExStyleToolWindow)) return h;
  return all.empty() ? 0 : all.begin()->first;
}

Rect Desktop::ClientScreenRect(const WindowRec& w) const {
  FrameInsets in = InsetsFor(w.style, w.exStyle);
  Rect r{w.outer.left + in.left, w.outer.top + in.top, w.outer.right - in.right,
         w.outer.bottom - in.bottom};
  // The clamp keeps the client size from going negative when the frame is larger than the window:
  // a 6-pixel-wide window with a thick frame gets width 0.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void Desktop::SendSizeIfChanged(WindowRec& w) {
  Rect c = ClientScreenRect(w);
  if (c.Width() == w.sentWidth && c.Height() == w.sentHeight) return;
  // The size is recorded before sending, so a call made from inside the window procedure does not
  // send the same size again.
  w.sentWidth = c.Width();
  w.sentHeight = c.Height();
  WindowHandle h = w.handle;  // the procedure may destroy the window
  // wparam is 2 for a maximized window and 0 otherwise.
  SendMessage(h, kMsgSize, w.maximized ? 2 : 0, PackPoint(c.Width(), c.Height()));
}

void Desktop::BringToTop(WindowHandle window) {
  // The front of zOrder_ is the top; erasing first keeps one entry per handle.
  std::erase(zOrder_, window);
  zOrder_.insert(zOrder_.begin(), window);
}

WindowHandle Desktop::WindowAt(Point p) const {
  for (WindowHandle h : zOrder_) {
    // This expects each handle in zOrder_ to be live; DestroyWindow erases the handle from both
    // the window table and zOrder_ to keep it so.
    const WindowRec& w = *windows_.Find(h);
    // Right and bottom edges are exclusive, and hidden windows never catch the point.
    if (w.visible && p.x >= w.outer.left && p.x < w.outer.right && p.y >= w.outer.top &&
        p.y < w.outer.bottom)
      return h;
  }
  return 0;
}

WindowHandle Desktop::CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                            uint32_t style, int32_t x, int32_t y, int32_t width,
                                            int32_t height) {
  WindowRec* w = windows_.Add(atom, title, style, exStyle);
  if (!w) return 0;
  // If either coordinate asks for the default, both become 0.
  if (x == kDefaultPosition || y == kDefaultPosition) x = y = 0;
  w->outer = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  WindowHandle h = w->handle;
  // A new window starts at the bottom of the z order.
  zOrder_.push_back(h);
  SendSizeIfChanged(*w);
  // Sending a message can run the window procedure, which may destroy the window, so the handle is
  // looked up again before each further use, and 0 is returned if the window is gone.
  if ((style & kStyleVisible) && FindWindow(h)) ShowWindow(h, kShowShow);
  return FindWindow(h) ? h : 0;
}

bool Desktop::DestroyWindow(WindowHandle window) {
  if (!FindWindow(window)) return false;
  // The destroy message goes out while the record and its data still exist.
  SendMessage(window, kMsgDestroy, 0, 0);
  windows_.Remove(window);
  std::erase(zOrder_, window);
  if (activeWindow_ == window) activeWindow_ = 0;
  // Messages still queued for the window are dropped.
  std::erase_if(queue_, [&](const Message& m) { return m.window == window; });
  return true;
}

void Desktop::SetWindowData(WindowHandle window, void* data) {
  if (WindowRec* w = FindWindow(window)) w->data = data;
}

void* Desktop::GetWindowData(WindowHandle window) {
  WindowRec* w = FindWindow(window);
  return w ? w->data : nullptr;
}

bool Desktop::ShowWindow(WindowHandle window, int32_t command) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  bool wasVisible = w->visible;
  bool activate = false;
  // The result is the visibility before the call, not success; an unknown command returns false
  // and changes nothing.
  switch (command) {
    case kShowHide:
      w->visible = false;
      break;
    case kShowNormal:
    case 9:  // restore
      if (w->maximized) {
        w->maximized = false;
        w->outer = w->restoreOuter;
      }
      w->visible = activate = true;
      break;
    case kShowMaximize:
      // The restore rectangle is saved only by the first maximize, so maximizing twice keeps the
      // original. On a 640x480 screen, a thick-framed window with a caption gets outer {-4, -4,
      // 644, 484} and client {0, 19, 640, 480}.
      if (!w->maximized) {
        FrameInsets in = InsetsFor(w->style, w->exStyle);
        w->restoreOuter = w->outer;
        w->maximized = true;
        // The side borders hang off the screen; the caption stays on it.
        w->outer = Rect{-in.left, -in.left, screenWidth_ + in.right, screenHeight_ + in.bottom};
      }
      w->visible = activate = true;
      break;
    case kShowShow:
      w->visible = activate = true;
      break;
    case 4:  // show without activating
    case 8:
      w->visible = true;
      break;
    default:
      return false;
  }
  SendSizeIfChanged(*w);
  if (activate && FindWindow(window)) ActivateWindow(window);
  return wasVisible;
}

bool Desktop::IsWindowVisible(WindowHandle window) {
  WindowRec* w = FindWindow(window);
  return w && w->visible;
}

uint32_t Desktop::GetWindowStyle(WindowHandle window) {
  WindowRec* w = FindWindow(window);
  if (!w) return 0;
  uint32_t bits = w->style;
  if (w->visible) bits |= kStyleVisible;
  if (w->maximized) bits |= kStyleMaximize;
  return bits;
}

bool Desktop::SetWindowStyle(WindowHandle window, uint32_t style) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  // The maximized flag is left as it is; only visibility follows the new bits.
  w->style = style & kStyleKept;
  w->visible = (style & kStyleVisible) != 0;
  SendSizeIfChanged(*w);
  return true;
}

bool Desktop::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                                    int32_t height, uint32_t flags) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  w->outer = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (flags & kPosShowWindow) w->visible = true;
  // The window is raised whatever the flags are.
  BringToTop(window);
  SendSizeIfChanged(*w);
  return true;
}

bool Desktop::GetWindowRect(WindowHandle window, Rect* outer) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  *outer = w->outer;
  return true;
}

bool Desktop::AdjustWindowRect(Rect* rect, uint32_t style, uint32_t exStyle) {
  // Grows a client rectangle by the same insets that ClientScreenRect takes off.
  FrameInsets in = InsetsFor(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return true;
}

bool Desktop::GetClientRect(WindowHandle window, Rect* client) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  Rect c = ClientScreenRect(*w);
  *client = Rect{0, 0, c.Width(), c.Height()};
  return true;
}

bool Desktop::ClientToScreen(WindowHandle window, Point* point) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  Rect c = ClientScreenRect(*w);
  point->x += c.left;
  point->y += c.top;
  return true;
}

bool Desktop::SetWindowTitle(WindowHandle window, const char* title) {
  WindowRec* w = FindWindow(window);
  if (!w) return false;
  w->title = title ? title : "";
  return true;
}

std::string Desktop::GetWindowTitle(WindowHandle window) {
  WindowRec* w = FindWindow(window);
  return w ? w->title : std::string();
}

bool Desktop::ActivateWindow(WindowHandle window) {
  if (!FindWindow(window)) return false;
  // The window is raised even when it is already active.
  BringToTop(window);
  if (window == activeWindow_) return true;
  WindowHandle previous = activeWindow_;
  activeWindow_ = window;
  // While another application is active the change shows with the next
  // activation of this one.
  if (!appActive_) return true;
  // The old window hears first, with the new handle; then the new one gets wparam 1 and the old
  // handle. Each send is skipped if its window is gone.
  if (FindWindow(previous))
    SendMessage(previous, kMsgActivate, 0, static_cast<intptr_t>(window));
  if (FindWindow(window)) SendMessage(window, kMsgActivate, 1, static_cast<intptr_t>(previous));
  return true;
}

intptr_t Desktop::DefWindowProc(WindowHandle window, uint32_t message, uintptr_t,
                                         intptr_t) {
  // Close destroys the window; any other message is ignored and returns 0.
  if (message == kMsgClose) DestroyWindow(window);
  return 0;
}

}  // namespace platform::simulated
