// StdWindow: the program's top-level window, its running modes, the cursor
// and the routing of window messages to the attached displays.
#include "runtime/std_window.h"

#include <cstring>
#include <new>
#include <string>

#include "runtime/runtime.h"
#include "runtime/runtime_pairs.h"

namespace {

// The key code compared with wParam of a system key-up message.
constexpr uint32_t kVkReturn = 0x0D;

// The window's controlling interface; its QueryInterface below maps IUnknown, IStdWindow and
// IDisplayHost onto the three pairs.
class WindowIdentity final : public CountingIdentity<StdWindow> {
 public:
  using CountingIdentity::CountingIdentity;
  Status QueryInterface(const Guid& iid, void** out) override;
};

// Displays attached here stay in the list until the window object's destructor releases them,
// since DetachDisplay always returns E_NOTIMPL.
class WindowHost final : public ForwardingPair<IDisplayHost, StdWindow> {
 public:
  using ForwardingPair::ForwardingPair;
  Status AttachDisplay(IDisplay* display) override;
  Status DetachDisplay(IDisplay*) override { return E_NOTIMPL; }
};

class WindowInterface final : public ForwardingPair<IStdWindow, StdWindow> {
 public:
  using ForwardingPair::ForwardingPair;
  Status Create(uint32_t flags, int32_t x, int32_t y, int32_t width, int32_t height,
                const char* title, int32_t isMain) override;
  Status GetStyle(uint32_t* style) override;
  Status SetStyle(uint32_t style) override;
  Status Show(int32_t show) override;
  Status Activate() override;
  Status SetTitle(const char* title) override;
  Status GetTitle(char* buffer, uint32_t size) override;
  Status GetClientScreenRect(Rect* rect) override;
  Status SetClientScreenRect(const Rect* rect) override;
  Status ClientToScreen(Point* point) override;
  Status Destroy() override;

 private:
  // Helpers for SetStyle: one makes the client area cover the screen, the other restores the frame
  // and the saved place.
  void CoverScreen();
  void PlaceWindowed();
};

}  // namespace

// One allocation holds the three pairs, each bound to the same StdWindow.
struct StdWindow::Pairs {
  WindowIdentity identity;
  WindowHost host;
  WindowInterface window;
  explicit Pairs(StdWindow* w) : identity(w), host(w), window(w) {}
};

// outer is set to the identity pair, the interface the window hands out as its IUnknown.
StdWindow::StdWindow(Runtime* runtime) : root(runtime), pairs(new Pairs(this)) {
  outer = &pairs->identity;
}

StdWindow::~StdWindow() {
  // Released while still on screen: take the window down with the object, so
  // no message ever reaches freed memory.
  if (handle) platform::Os().Windows().DestroyWindow(handle);
  if (counted) --root->windowCount;  // never made it to the screen
  // Clears the Runtime's plain pointers to this window, so it never reaches the freed object.
  if (root->mainWindow == this) root->mainWindow = nullptr;
  if (root->activeWindow == this) root->activeWindow = nullptr;

  // Drops the references that AttachDisplay took on each display and on its sink.
  for (int32_t i = 0; i < displayCount; ++i) {
    displays[i].display->Release();
    displays[i].sink->Release();
  }
  // The array came from the Runtime's IMalloc in AttachDisplay, so it goes back through the same
  // allocator.
  if (displays) {
    IMalloc* malloc = nullptr;
    if (Succeeded(root->Identity()->QueryInterface(IID_IMalloc,
                                                   reinterpret_cast<void**>(&malloc)))) {
      malloc->Free(displays);
      malloc->Release();
    }
  }
  SafeRelease(clipper);
  backgroundBrush = false;
  delete pairs;
}

IStdWindow* StdWindow::Interface() { return &pairs->window; }
IUnknown* StdWindow::Identity() { return &pairs->identity; }

// Valid only for an IStdWindow that is this file's WindowInterface; the cast checks nothing.
StdWindow* StdWindowObject(IStdWindow* window) {
  return static_cast<WindowInterface*>(window)->object();
}

// The memory comes from ObjectAlloc and is built by placement new. counted marks the window as
// included in windowCount until its destroy message or destruction, and QueryInterface on the
// identity adds the reference that out returns.
Status CreateStdWindowObject(Runtime* runtime, IUnknown** out) {
  *out = nullptr;
  void* memory = ObjectAlloc(sizeof(StdWindow));
  if (!memory) return E_OUTOFMEMORY;
  StdWindow* window = new (memory) StdWindow(runtime);
  runtime->WindowCreated(window);
  window->counted = true;
  return window->Identity()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

// The table is built on each call from the live pairs; QueryTable picks the entry whose id matches
// iid.
Status WindowIdentity::QueryInterface(const Guid& iid, void** out) {
  StdWindow::Pairs* p = object_->pairs;
  const InterfaceEntry table[] = {
      {&IID_IUnknown, &p->identity},
      {&IID_IStdWindow, &p->window},
      {&IID_IDisplayHost, &p->host},
  };
  return QueryTable(iid, table, out);
}

// ---------------------------------------------------------------------------
Status WindowInterface::Create(uint32_t flags, int32_t x, int32_t y, int32_t width,
                               int32_t height, const char* title, int32_t isMain) {
  StdWindow* w = object_;
  const platform::Platform& os = platform::Os();
  // Set before the early return, so calling Create again on a window that already exists still
  // turns the brush back on and does nothing else.
  w->backgroundBrush = true;
  if (w->state & kWindowCreated) return S_OK;

  // CreateFramed wins when both frame flags are set; with neither, the window gets a plain
  // overlapped style.
  uint32_t style = platform::kStyleOverlapped;
  uint32_t exStyle = 0;
  if (flags & CreateFramed) {
    style = platform::kStyleCaption | platform::kStyleSysMenu | platform::kStyleMinimizeBox;
    exStyle = platform::kExStyleAppWindow | platform::kExStyleContextHelp;
  } else if (flags & CreateToolFrame) {
    style = platform::kStyleCaption | platform::kStyleSysMenu;
    exStyle = platform::kExStyleToolWindow | platform::kExStyleTopmost;
  }
  // The main window starts visible and becomes the Runtime's active window.
  if (isMain) {
    style |= platform::kStyleVisible;
    w->root->activeWindow = w;
  }
  if (flags & CreateMaximizeBox) style |= platform::kStyleMaximizeBox;

  // One negative coordinate sends both to the default position, and one negative size takes the
  // whole screen size; for example, width 320 with height -1 gives a screen-sized client area.
  if (x < 0 || y < 0) x = y = platform::kDefaultPosition;
  if (width < 0 || height < 0) {
    width = os.Windows().ScreenWidth();
    height = os.Windows().ScreenHeight();
  }
  // width and height are the client size; the rect is grown by the frame of these styles, so the
  // client area comes out exactly that size.
  Rect outer{0, 0, width, height};
  os.Windows().AdjustWindowRect(&outer, style, exStyle);

  platform::WindowHandle handle = os.Windows().CreateWindow(exStyle, w->root->classAtom, title, style, x,
                                                  y, outer.Width(), outer.Height());
  if (!handle) return E_OUTOFMEMORY;
  os.Windows().SetWindowData(handle, w);  // from here on the window procedure finds us

  w->handle = handle;
  w->frameStyle = style;
  w->frameExStyle = exStyle;
  // CreateDevices creates only the devices the Runtime does not hold yet, and its status is
  // ignored here.
  w->root->CreateDevices(handle);  // a missing sound device leaves the game silent
  // This stores the requested size; each size message then replaces it with the real client size.
  w->clientWidth = width;
  w->clientHeight = height;
  w->state |= kWindowCreated;

  platform::ScreenDevice* screen = w->root->directDraw;
  // The clipper keeps drawing on the primary surface inside this window; without a screen device
  // or surface, Create still succeeds with no clipper set on the surface.
  if (screen && Succeeded(screen->CreateClipper(&w->clipper))) {
    if (Succeeded(w->clipper->SetWindow(handle)) && w->root->primarySurface) {
      w->root->primarySurface->SetClipper(w->clipper);
    }
  }
  return S_OK;
}

// Maps the three mode bits of state onto the interface's style flags; no other bits are reported.
Status WindowInterface::GetStyle(uint32_t* style) {
  uint16_t state = object_->state;
  uint32_t s = 0;
  if (state & kWindowMaximized) s |= StyleMaximized;
  if (state & kWindowFullScreen) s |= StyleFullScreen;
  if (state & kWindowStretched) s |= StyleStretch;
  *style = s;
  return S_OK;
}

// The client area covers the whole screen, without a caption.
void WindowInterface::CoverScreen() {
  StdWindow* w = object_;
  const platform::Platform& os = platform::Os();
  os.Windows().ShowWindow(w->handle, platform::kShowNormal);
  // Removes the caption bit only from the window's style, while frameStyle keeps it for
  // PlaceWindowed.
  os.Windows().SetWindowStyle(w->handle, w->frameStyle & ~platform::kStyleCaption);
  Rect screen{0, 0, os.Windows().ScreenWidth(), os.Windows().ScreenHeight()};
  // The screen rect is grown by the remaining frame, so the client area, rather than the outer
  // frame, matches the screen, and left and top come out negative.
  os.Windows().AdjustWindowRect(&screen, os.Windows().GetWindowStyle(w->handle), w->frameExStyle);
  os.Windows().SetWindowPos(w->handle, screen.left, screen.top, screen.Width(), screen.Height(),
                  platform::kPosShowWindow);
}

// Back to the frame and the place saved before covering the screen.
void WindowInterface::PlaceWindowed() {
  StdWindow* w = object_;
  // Restores the saved frame style with the visible bit added, then sizes the client area back to
  // savedRect.
  platform::Os().Windows().SetWindowStyle(w->handle, w->frameStyle | platform::kStyleVisible);
  SetClientScreenRect(&w->savedRect);
}

Status WindowInterface::SetStyle(uint32_t style) {
  StdWindow* w = object_;
  const platform::Platform& os = platform::Os();
  // Reaches the Runtime's video-modes pair directly, holding no reference.
  IVideoModes* modes = &w->root->pairs->videoModes;

  bool maximize = style & StyleMaximized;
  bool full = style & StyleFullScreen;
  bool stretch = style & StyleStretch;
  bool fullNow = w->state & kWindowFullScreen;
  bool maximizedNow = w->state & kWindowMaximized;
  bool stretchedNow = w->state & kWindowStretched;
  // Only changes of the stretch bit switch the display mode; full screen on its own never does.
  bool entering = stretch && !stretchedNow;
  bool leaving = !stretch && stretchedNow;
  bool restyle = false;

  // Full screen and stretch both cover the screen; remember the windowed
  // place only when the window starts covering it, so that switching
  // between the two covering modes never overwrites it.
  if (!fullNow && !stretchedNow && (entering || full)) GetClientScreenRect(&w->savedRect);

  if (entering) {
    // Remembers the current screen size so that leaving stretch can return to it; stretch always
    // uses 640 x 480 at 8 bits.
    modes->GetScreenSize(&w->savedScreenWidth, &w->savedScreenHeight);
    modes->SetVideoMode(640, 480, 8);
    restyle = true;
    // After the mode change, each display is asked to restore its palette.
    for (int32_t i = 0; i < w->displayCount; ++i) w->displays[i].display->RestorePalette();
  }
  if (leaving) {
    // Back to the saved size; for example, a stretch entered from 1024 x 768 leaves by setting
    // 1024 x 768 at 8 bits.
    modes->SetVideoMode(w->savedScreenWidth, w->savedScreenHeight, 8);
    // Leaving stretch for windowed mode restores the frame, while leaving it for full screen
    // covers the new screen again.
    if (!fullNow && !full) {
      PlaceWindowed();
    } else {
      restyle = true;
    }
  }

  if (maximize && !maximizedNow) {
    os.Windows().ShowWindow(w->handle, platform::kShowMaximize);
  } else if (!maximize && maximizedNow) {
    os.Windows().ShowWindow(w->handle, platform::kShowNormal);
  }

  // Covers the screen when full screen starts, or when a stretch change needs the cover redone for
  // the new mode.
  if ((full && !fullNow) || restyle) CoverScreen();
  // While stretched the window keeps covering the 640 x 480 screen.
  if (!full && fullNow && !stretch) PlaceWindowed();

  // Only the three mode bits follow the request; the created, clipping and cursor bits pass
  // through unchanged.
  uint16_t state = w->state & ~(kWindowMaximized | kWindowFullScreen | kWindowStretched);
  if (maximize) state |= kWindowMaximized;
  if (full) state |= kWindowFullScreen;
  if (stretch) state |= kWindowStretched;
  w->state = state;
  return S_OK;
}

Status WindowInterface::Show(int32_t show) {
  platform::Os().Windows().ShowWindow(object_->handle, show ? platform::kShowShow : platform::kShowHide);
  return S_OK;
}

Status WindowInterface::Activate() {
  platform::Os().Windows().ActivateWindow(object_->handle);
  return S_OK;
}

Status WindowInterface::SetTitle(const char* title) {
  platform::Os().Windows().SetWindowTitle(object_->handle, title);
  return S_OK;
}

Status WindowInterface::GetTitle(char* buffer, uint32_t size) {
  // Only the low 16 bits of size count, and size 0 writes nothing; otherwise the title is cut to
  // size - 1 characters and ended with a zero, so size 4 keeps three characters.
  size &= 0xFFFF;
  if (size == 0) return S_OK;
  std::string title = platform::Os().Windows().GetWindowTitle(object_->handle);
  size_t n = title.size() < size - 1 ? title.size() : size - 1;
  std::memcpy(buffer, title.data(), n);
  buffer[n] = '\0';
  return S_OK;
}

// Converts both corners of the client rect, which starts at (0, 0), to screen coordinates.
Status WindowInterface::GetClientScreenRect(Rect* rect) {
  const platform::Platform& os = platform::Os();
  Rect client;
  os.Windows().GetClientRect(object_->handle, &client);
  Point topLeft{client.left, client.top};
  Point bottomRight{client.right, client.bottom};
  os.Windows().ClientToScreen(object_->handle, &topLeft);
  os.Windows().ClientToScreen(object_->handle, &bottomRight);
  *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return S_OK;
}

// The inverse of GetClientScreenRect: grows a client rect in screen coordinates by the current
// frame and moves the window there.
Status WindowInterface::SetClientScreenRect(const Rect* rect) {
  const platform::Platform& os = platform::Os();
  Rect outer = *rect;
  os.Windows().AdjustWindowRect(&outer, os.Windows().GetWindowStyle(object_->handle), object_->frameExStyle);
  os.Windows().SetWindowPos(object_->handle, outer.left, outer.top, outer.Width(), outer.Height(),
                  platform::kPosShowWindow);
  return S_OK;
}

Status WindowInterface::ClientToScreen(Point* point) {
  platform::Os().Windows().ClientToScreen(object_->handle, point);
  return S_OK;
}

Status WindowInterface::Destroy() {
  // Only takes the platform window down; the destroy message then clears handle and counted, and
  // the object lives on until its last release.
  platform::Os().Windows().DestroyWindow(object_->handle);
  return S_OK;
}

// ---------------------------------------------------------------------------
Status WindowHost::AttachDisplay(IDisplay* display) {
  StdWindow* w = object_;
  // SetWindow gives the display its plain StdWindow pointer first; if it refuses, the window's
  // display list stays unchanged.
  Status status = display->SetWindow(w);
  if (Failed(status)) return status;
  IEventSink* sink = nullptr;
  // The display must also be an event sink, because events reach it through that interface.
  status = display->QueryInterface(IID_IEventSink, reinterpret_cast<void**>(&sink));
  if (Failed(status)) return status;
  IMalloc* malloc = nullptr;
  status = w->root->Identity()->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&malloc));
  if (Failed(status)) {
    sink->Release();
    return status;
  }
  // Every attach builds a new block of displayCount + 1 entries, copies the old entries in and
  // frees the old block; on failure the list stays as it was.
  auto* grown = static_cast<DisplayEntry*>(
      malloc->Alloc(static_cast<uint32_t>(sizeof(DisplayEntry) * (w->displayCount + 1))));
  if (!grown) {
    status = E_OUTOFMEMORY;
  } else {
    for (int32_t i = 0; i < w->displayCount; ++i) new (&grown[i]) DisplayEntry(w->displays[i]);
    if (w->displays) malloc->Free(w->displays);
    w->displays = grown;
    DisplayEntry* entry = new (&grown[w->displayCount]) DisplayEntry();
    entry->display = display;
    entry->sink = sink;
    // The entry takes its own references; the ones from QueryInterface are dropped below on both
    // paths.
    display->AddRef();
    sink->AddRef();
    ++w->displayCount;
    status = S_OK;
  }
  malloc->Release();
  sink->Release();
  return status;
}

// ---------------------------------------------------------------------------
void StdWindow::SetCursorVisible(int32_t show) {
  // The remembered bit lets OnActivate hide the cursor only while the window is active.
  if (show & 1) {
    state |= kWindowCursorShown;
  } else {
    state &= ~kWindowCursorShown;
  }
  platform::Os().Input().ShowCursor(show != 0);
}

void StdWindow::ClipCursorRect(const Rect* clientRect) {
  const platform::Platform& os = platform::Os();
  // Null stops clipping; otherwise the client rect is converted to screen coordinates and kept in
  // clipRect, so activation and display changes can apply it again.
  if (!clientRect) {
    state &= ~kWindowClipping;
    os.Input().ClipCursor(nullptr);
    return;
  }
  Point topLeft{clientRect->left, clientRect->top};
  Point bottomRight{clientRect->right, clientRect->bottom};
  os.Windows().ClientToScreen(handle, &topLeft);
  os.Windows().ClientToScreen(handle, &bottomRight);
  clipRect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  state |= kWindowClipping;
  os.Input().ClipCursor(&clipRect);
}

void StdWindow::DispatchEvent(const WindowEvent& event) {
  // Code 0 is no event and reaches no display.
  if (event.code == 0) return;
  for (int32_t i = 0; i < displayCount; ++i) {
    DisplayEntry& entry = displays[i];
    if (event.code == kEventButtonDown || event.code == kEventButtonUp ||
        event.code == kEventMouseMove) {
      // Each display sees the mouse with (0, 0) at its own top-left pixel.
      entry.display->GetRect(&entry.rect);
      WindowEvent local = event;
      // The rect is read again for every event and cached in the entry; for example, a display at
      // (100, 50) sees a click at window point (110, 60) as (10, 10).
      local.x -= entry.rect.left;
      local.y -= entry.rect.top;
      entry.sink->OnEvent(&local);
    } else {
      // Other events reach every display unchanged, in attach order.
      entry.sink->OnEvent(&event);
    }
  }
}

namespace {

// Called only when there is exactly one display; it centres that display in the client area at its
// current size, so a client of 800 x 600 and a display of 640 x 480 give left 80 and top 60, and a
// display larger than the client gets negative offsets.
void Recentre(StdWindow* w) {
  IDisplay* display = w->displays[0].display;
  Rect r;
  display->GetRect(&r);
  int32_t width = r.Width();
  int32_t height = r.Height();
  int32_t left = (w->clientWidth - width) / 2;
  int32_t top = (w->clientHeight - height) / 2;
  Rect centred{left, top, left + width, top + height};
  display->SetRect(&centred);
}

// The black brush: the client area's part of the screen becomes colour 0.
void EraseClientArea(StdWindow* w) {
  platform::Surface* screen = w->root->primarySurface;
  // Does nothing without a primary surface, or while the brush is off.
  if (!screen || !w->backgroundBrush) return;
  Rect area;
  w->Interface()->GetClientScreenRect(&area);
  // The area is clipped to the surface, because the window may hang off the screen; an empty
  // result writes nothing.
  if (area.left < 0) area.left = 0;
  if (area.top < 0) area.top = 0;
  if (area.right > screen->Width()) area.right = screen->Width();
  if (area.bottom > screen->Height()) area.bottom = screen->Height();
  if (area.right <= area.left || area.bottom <= area.top) return;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (Failed(screen->Lock(&bits, &pitch))) return;
  // Each row sets area.Width() bytes, one byte per pixel, to colour 0; rows lie pitch bytes apart.
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::memset(bits + static_cast<size_t>(y) * pitch + area.left, 0,
                static_cast<size_t>(area.Width()));
  }
  screen->Unlock();
}

void OnActivate(StdWindow* w, bool active) {
  const platform::Platform& os = platform::Os();
  // Every activation message, even one that reports deactivation, makes this the Runtime's active
  // window.
  w->root->activeWindow = w;
  if (active) {
    // On activation, displays restore their palettes and a remembered clip rect is applied again.
    for (int32_t i = 0; i < w->displayCount; ++i) w->displays[i].display->RestorePalette();
    if (w->state & kWindowClipping) os.Input().ClipCursor(&w->clipRect);
  } else if (w->state & kWindowClipping) {
    os.Input().ClipCursor(nullptr);  // the clipping bit stays: it comes back on activation
  }
  // A hidden cursor is hidden only over the active game.
  if (!(w->state & kWindowCursorShown)) os.Input().ShowCursor(!active);
}

}  // namespace

intptr_t StdWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  const platform::Platform& os = platform::Os();
  auto* w = static_cast<StdWindow*>(os.Windows().GetWindowData(window));
  // Messages for a window with no object stored yet, such as those during CreateWindow, get
  // default handling only.
  if (!w) return os.Windows().DefWindowProc(window, message, wParam, lParam);

  switch (message) {
    case platform::kMsgDestroy:
      // counted makes sure each window reports WindowDestroyed at most once, and handle 0 tells
      // the destructor the window is already gone.
      if (w->counted) {
        w->counted = false;
        w->handle = 0;
        w->root->WindowDestroyed();
      }
      break;
    case platform::kMsgSize: {
      uint32_t kind = static_cast<uint32_t>(wParam);
      if (kind == 0) w->state &= ~kWindowMaximized;
      if (kind == 2) w->state |= kWindowMaximized;
      Rect client;
      if (os.Windows().GetClientRect(window, &client)) {
        w->clientWidth = client.Width();
        w->clientHeight = client.Height();
      }
      // Only a window with a single display keeps it centred after a resize.
      if (w->displayCount == 1) Recentre(w);
      break;
    }
    case platform::kMsgActivate:
      // A non-zero low 16 bits of wParam means the window is being activated.
      OnActivate(w, (wParam & 0xFFFF) != 0);
      // Activation, paint and erase return here and skip default handling.
      return 1;
    case platform::kMsgPaint:
      for (int32_t i = 0; i < w->displayCount; ++i) w->displays[i].display->Refresh();
      return 1;
    case platform::kMsgEraseBackground:
      EraseClientArea(w);
      return 1;
    case platform::kMsgActivateApp:
      // Bit 0 of wParam tells whether the application became active.
      w->root->SetActive(static_cast<int32_t>(wParam & 1));
      break;
    case platform::kMsgDisplayChange:
      // Applies the stored clip rect again after a display change.
      if (w->state & kWindowClipping) os.Input().ClipCursor(&w->clipRect);
      break;
    case platform::kMsgSysKeyUp:
      if (wParam == kVkReturn) {  // Alt+Enter
        uint32_t style = 0;
        // Flips only the full-screen bit, keeping the maximize and stretch bits as they are.
        w->Interface()->GetStyle(&style);
        w->Interface()->SetStyle(style ^ StyleFullScreen);
      }
      break;
    case platform::kMsgMouseMove:
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonUp: {
      WindowEvent event;
      event.code = message == platform::kMsgMouseMove   ? kEventMouseMove
                   : message == platform::kMsgLButtonDown ? kEventButtonDown
                                                          : kEventButtonUp;
      // The position is packed in lParam, with x in the low word and y in the high word.
      event.x = platform::LowWord(lParam);
      event.y = platform::HighWord(lParam);
      w->DispatchEvent(event);
      break;
    }
    default:
      break;
  }
  // Every message that does not return early, handled or not, also gets default handling.
  return os.Windows().DefWindowProc(window, message, wParam, lParam);
}
