/*
 * Implements Platform and ScreenHost on SDL with one SDL window and one OpenGL context: the
 * program's single main window is a WindowRecord, and ApplyGeometry moves and sizes the SDL window
 * to match it. PumpEvents and Translate turn SDL events into program messages on queue_, which
 * PeekMessage and GetMessage pop and DispatchMessage hands to the window procedure. Render draws
 * the shared ScreenState through the GL presenter, lays open dialogs over it and swaps. Modal
 * dialogs and message boxes loop on ModalStep, which keeps dispatching the program's messages and
 * redraws about every 16 ms. Start must succeed before anything else is called.
 */
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <array>
#include <deque>
#include <map>
#include <optional>

#include "platform/dialog_manager.h"
#include "platform/sdl/close_signals.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/gl_presenter.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/screen_objects.h"
#include "platform/sdl/sound_device.h"
#include "platform/sdl/view_scaling.h"

namespace platform::sdl {

namespace {

// A registered class: its name, checked against duplicates, and the procedure that a window
// created from it copies.
struct ClassRecord {
  std::string name;
  WindowProc proc = nullptr;
};

// The program's view of its main window; the one SDL window follows it, and its visible flag is
// kept apart from the style bits.
struct WindowRecord {
  WindowHandle handle = 0;
  ClassAtom atom = 0;
  WindowProc proc = nullptr;
  void* data = nullptr;
  uint32_t style = 0, exStyle = 0;
  std::string title;
  Rect rect;  // client area = outer rectangle, in screen coordinates
  bool visible = false, maximized = false, minimized = false;
};

// Sizes go in lParam packed the same way as points.
intptr_t PackSize(int32_t w, int32_t h) { return PackPoint(w, h); }

// Monotonic time for the frame pacer, so changes to the wall clock do not disturb it.
uint64_t NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void SleepNanos(uint64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
  // clock_nanosleep writes the time still left back into ts when interrupted, so each retry sleeps
  // only the remainder.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

class SdlPlatform;
SdlPlatform* gLive = nullptr;  // for CaptureWindowPng

class SdlPlatform final : public Platform, public ScreenHost {
 public:
  explicit SdlPlatform(const Options& options) : options_(options) {}
  // Stop checks each resource before releasing it and clears what it releases, so it also runs
  // safely after a Start that failed partway or after an earlier Stop.
  ~SdlPlatform() override { Stop(); }

  bool Start(std::string* error);
  void Stop();

  // ---- Platform: clock
  uint32_t TickCount() override { return SDL_GetTicks() - startTicks_; }

  // ---- Platform: windows
  ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) override;
  // A window created from the class keeps working, since it copied the procedure when it was made.
  bool UnregisterWindowClass(ClassAtom atom) override { return classes_.erase(atom) > 0; }
  WindowHandle CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool DestroyWindow(WindowHandle window) override;
  void SetWindowData(WindowHandle window, void* data) override {
    if (WindowRecord* w = Find(window)) w->data = data;
  }
  void* GetWindowData(WindowHandle window) override {
    WindowRecord* w = Find(window);
    return w ? w->data : nullptr;
  }
  bool ShowWindow(WindowHandle window, int32_t command) override;
  bool IsWindowVisible(WindowHandle window) override {
    WindowRecord* w = Find(window);
    return w && w->visible;
  }
  uint32_t GetWindowStyle(WindowHandle window) override {
    WindowRecord* w = Find(window);
    // Stored styles have the visible bit cleared, so it is put back from the visible flag.
    return w ? (w->style | (w->visible ? kStyleVisible : 0u)) : 0;
  }
  bool SetWindowStyle(WindowHandle window, uint32_t style) override;
  bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) override;
  bool GetWindowRect(WindowHandle window, Rect* outer) override {
    WindowRecord* w = Find(window);
    if (!w) return false;
    *outer = w->rect;
    return true;
  }
  // The desktop's window manager draws the real frame outside the client
  // area and reports the client area's place: the frame here has no size.
  bool AdjustWindowRect(Rect*, uint32_t, uint32_t) override { return true; }
  bool GetClientRect(WindowHandle window, Rect* client) override {
    WindowRecord* w = Find(window);
    if (!w) return false;
    *client = {0, 0, w->rect.Width(), w->rect.Height()};
    return true;
  }
  bool ClientToScreen(WindowHandle window, Point* point) override {
    WindowRecord* w = Find(window);
    if (!w) return false;
    point->x += w->rect.left;
    point->y += w->rect.top;
    return true;
  }
  bool SetWindowTitle(WindowHandle window, const char* title) override {
    WindowRecord* w = Find(window);
    if (!w) return false;
    w->title = title ? title : "";
    // With one SDL window, the main window's title is the window's title.
    SDL_SetWindowTitle(window_, w->title.c_str());
    return true;
  }
  std::string GetWindowTitle(WindowHandle window) override {
    WindowRecord* w = Find(window);
    return w ? w->title : std::string();
  }
  bool ActivateWindow(WindowHandle window) override {
    if (!Find(window)) return false;
    SDL_RaiseWindow(window_);
    return true;
  }
  // Close destroys the window; every other message is ignored and returns 0.
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) override {
    if (message == kMsgClose) DestroyWindow(window);
    return 0;
  }
  int32_t ScreenWidth() override { return screen_->width; }
  int32_t ScreenHeight() override { return screen_->height; }

  // ---- Platform: messages
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  // Goes straight on the queue: unlike Post it merges no mouse moves or paints and needs no main
  // window.
  void PostMessage(const Message& message) override { queue_.push_back(message); }
  void PostQuitMessage(int32_t exitCode) override {
    // Quit has no window and carries the exit code in wParam; GetMessage returns false on it.
    queue_.push_back({0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0});
  }
  intptr_t DispatchMessage(const Message& message) override {
    // What the window system uncovers is erased before it is painted, so no
    // stale picture stays beside the frame after a move or a mode change.
    if (message.message == kMsgPaint) SendMessage(message.window, kMsgEraseBackground, 0, 0);
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
  }
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override {
    WindowRecord* w = Find(window);
    // A message for a destroyed or unknown window is dropped and returns 0.
    if (!w || !w->proc) return 0;
    return w->proc(window, message, wParam, lParam);
  }

  // ---- Platform: keyboard
  void GetKeyboardState(uint8_t state[256]) override { keys_.Snapshot(state); }
  bool AsyncKeyDown(int32_t virtualKey) override;

  // ---- Platform: cursor
  int32_t ShowCursor(bool show) override {
    // The cursor shows while the counter is 0 or more, so two hides need two shows before it comes
    // back.
    cursorCounter_ += show ? 1 : -1;
    UpdateCursor();
    return cursorCounter_;
  }
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool GetCursorPos(Point* screenPoint) override {
    *screenPoint = cursor_;
    return true;
  }

  // ---- Platform: joystick
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;

  // ---- Platform: devices
  int32_t CreateScreenDevice(ScreenDevice** out) override {
    *out = NewScreenDevice(screen_);
    return kOk;
  }
  int32_t CreateSoundDevice(SoundDevice** out) override;

  // ---- Platform: dialogs (control state: the shared dialog manager)
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override {
    DialogHandle h = Dialogs().Create(dialog, 0, owner, nullptr, nullptr, false);
    lastRenderTicks_ = 0;  // show it at the next pump
    return h;
  }
  void DestroyDialog(DialogHandle dialog) override {
    Dialogs().Destroy(dialog);
    DialogClosed();
  }
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  void RequestClose() override { RaiseCloseRequest(); }

  // ---- ScreenHost
  bool ClientScreenRect(WindowHandle window, Rect* rect) override {
    WindowRecord* w = Find(window);
    if (!w) return false;
    *rect = w->rect;
    return true;
  }
  void DesktopMode(int32_t* width, int32_t* height, int32_t* bits) override {
    *width = desktopWidth_;
    *height = desktopHeight_;
    *bits = desktopBits_;
  }
  void DisplayModeChanged() override;
  int32_t WaitForVerticalBlank() override;
  void Flush() override {
    ++framesFlushed_;
    // Each flush counts one frame, and the one numbered shotFrame_ is also written to shotPath_;
    // with no path set the empty string writes nothing.
    Render(framesFlushed_ == shotFrame_ ? shotPath_ : std::string());
  }

  // Draws at once and writes a PNG, for CaptureWindowPng.
  bool Capture(const std::string& path, std::string* error) { return Render(path, error); }

 private:
  WindowRecord* Find(WindowHandle h) {
    // Only the main window's handle resolves, and handle 0 never does.
    return (main_ && main_->handle == h && h != 0) ? &*main_ : nullptr;
  }
  bool Stretched() const {
    // Stretched whenever the game's screen differs in size from the desktop; the screen is then
    // scaled into the window through StretchView.
    return screen_->width != desktopWidth_ || screen_->height != desktopHeight_;
  }
  void ReadDesktop();
  void ApplyGeometry();
  void PumpEvents();
  void Translate(const SDL_Event& e);
  void TranslateWindowEvent(const SDL_WindowEvent& e);
  void DeliverClose();
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool Pop(Message* message);
  Point WindowToClient(int32_t x, int32_t y);
  Point ScreenToWindowPoint(int32_t x, int32_t y);
  Viewport StretchView(int32_t width, int32_t height) const {
    return FitAspect(screen_->width, screen_->height, width, height);
  }
  bool Render(const std::string& shot = {}, std::string* error = nullptr);
  // A message box in progress or any dialog known to the manager counts as open.
  bool DialogsOpen() { return box_ != nullptr || !Dialogs().Dialogs().empty(); }
  void ApplyDialogInput();
  void RedrawDialogsIfDue();
  bool ModalStep();
  void DialogClosed();
  void UpdateCursor();
  void OpenJoystick();

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool videoStarted_ = false;
  GlPresenter presenter_;
  ImguiDialogs painter_;
  std::vector<DialogInput> dialogInput_;
  MessageBoxState* box_ = nullptr;
  int modalDepth_ = 0;  // modal dialogs and message boxes running
  // Zero makes the next 16 ms due check draw at once.
  uint32_t lastRenderTicks_ = 0;
  bool cursorShown_ = true;
  // Shared with every screen device made by CreateScreenDevice; host points back here only between
  // Start and Stop.
  std::shared_ptr<ScreenState> screen_ = std::make_shared<ScreenState>();
  // Weak: CreateSoundDevice reuses the output while some holder keeps it alive and opens a new one
  // otherwise.
  std::weak_ptr<AudioOutput> audio_;
  uint32_t startTicks_ = 0;

  std::map<ClassAtom, ClassRecord> classes_;
  ClassAtom nextAtom_ = 0xC000;
  std::optional<WindowRecord> main_;
  // Handles start at 1, so 0 can stand for no window.
  WindowHandle nextHandle_ = 1;
  // True while the SDL window lies borderless over the whole display; the move and size events
  // then leave the record alone.
  bool fullscreenDesktop_ = false;
  bool askWindowManager_ = false;  // a desktop session runs a window manager

  int displayIndex_ = 0;
  int32_t desktopX_ = 0, desktopY_ = 0, desktopWidth_ = 0, desktopHeight_ = 0;
  int32_t desktopBits_ = 32;

  std::deque<Message> queue_;
  KeyboardState keys_;
  std::array<bool, 256> sysKeyDown_{};  // went down as a system key
  int32_t cursorCounter_ = 0;
  Point cursor_;

  SDL_Joystick* joystick_ = nullptr;

  FramePacer pacer_;
  uint64_t framesWaited_ = 0;
  int64_t framesFlushed_ = 0;
  std::string shotPath_;
  int64_t shotFrame_ = 1;  // the present that ZT_SDL_SCREENSHOT captures
};

bool SdlPlatform::Start(std::string* error) {
  // Our own handlers turn the signals into a close request; SDL's would
  // post a quit event that skips the window's close handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  startTicks_ = SDL_GetTicks();
  // These attributes are set before the window and context are created, which is when SDL reads
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Hidden until the program shows its main window; ApplyGeometry gives it its real size.
  window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                             480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    *error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  // Adaptive vsync where offered: a late frame tears instead of waiting a
  // whole refresh. The 60 Hz pace comes from the frame pacer either way; a
  // monitor slower than that would hold every frame back, so it gets none.
  SDL_DisplayMode current{};
  // A refresh rate of 0 means unknown and counts as not slow.
  bool slowMonitor = SDL_GetCurrentDisplayMode(0, &current) == 0 &&
                     current.refresh_rate > 0 && current.refresh_rate < 59;
  if (slowMonitor) {
    SDL_GL_SetSwapInterval(0);
  } else if (SDL_GL_SetSwapInterval(-1) != 0) {
    SDL_GL_SetSwapInterval(1);
  }
  // Each early return leaves things half made; Stop, run by the destructor, releases them.
  if (!presenter_.Init(error)) return false;
  if (!painter_.Init(window_, gl_, error)) return false;

  // The screen starts at the desktop's size and depth, so Stretched is false until the game
  // changes mode.
  ReadDesktop();
  screen_->host = this;
  screen_->Resize(desktopWidth_, desktopHeight_);
  screen_->bits = desktopBits_;

  // The joystick is polled; its events would only fill the queue.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) SDL_JoystickEventState(SDL_IGNORE);
  // No audio is no error: the game runs silent.
  SDL_InitSubSystem(SDL_INIT_AUDIO);

  InstallCloseSignals();
  // The result is dropped, so a close request pending before this point closes nothing.
  TakeCloseRequest();

  // Any one of these variables counts as a desktop session.
  askWindowManager_ = std::getenv("XDG_CURRENT_DESKTOP") || std::getenv("DESKTOP_SESSION") ||
                      std::getenv("WAYLAND_DISPLAY");
  gLive = this;
  if (const char* shot = std::getenv("ZT_SDL_SCREENSHOT")) shotPath_ = shot;
  // atoll gives 0 for text that is no number; flush counts start at 1, so Flush then takes no
  // screenshot.
  if (const char* n = std::getenv("ZT_SDL_SCREENSHOT_FRAME")) shotFrame_ = std::atoll(n);
  return true;
}

void SdlPlatform::Stop() {
  // Cleared first, so CaptureWindowPng cannot reach a platform being torn down.
  if (gLive == this) gLive = nullptr;
  RestoreCloseSignals();
  if (auto audio = audio_.lock()) CloseAudioOutput(*audio);
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  screen_->host = nullptr;
  screen_->SetPalette(nullptr, nullptr);
  if (gl_) {
    // The painter and presenter free GL objects, which needs their context current.
    SDL_GL_MakeCurrent(window_, gl_);
    painter_.Shutdown();
    presenter_.Shutdown();
    SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // SDL_Quit runs only after a successful SDL_Init, and once: the flag is cleared after it.
  if (videoStarted_) SDL_Quit();
  videoStarted_ = false;
}

void SdlPlatform::ReadDesktop() {
  // Before the window exists, and whenever SDL reports a negative index, display 0 is used.
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  displayIndex_ = index < 0 ? 0 : index;
  SDL_Rect bounds{0, 0, 640, 480};
  SDL_GetDisplayBounds(displayIndex_, &bounds);
  desktopX_ = bounds.x;
  desktopY_ = bounds.y;
  desktopWidth_ = bounds.w;
  desktopHeight_ = bounds.h;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(displayIndex_, &mode) == 0) {
    desktopBits_ = SDL_BYTESPERPIXEL(mode.format) * 8;
    // A format with no known byte size gives 0 bits, which falls back to 32.
    if (desktopBits_ == 0) desktopBits_ = 32;
  }
}

// ---------------------------------------------------------------------------
// Windows

ClassAtom SdlPlatform::RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) {
  // A null name or procedure, or a name already registered, returns 0 for failure.
  if (!name || !proc) return 0;
  for (auto& [atom, c] : classes_) {
    if (c.name == name) return 0;  // already registered
  }
  ClassAtom atom = nextAtom_++;
  classes_[atom] = {name, proc};
  // The icon is used only when its buffer holds at least width × height RGBA bytes: 32 by 32 needs
  // 4096.
  if (icon && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() >= static_cast<size_t>(icon->width) * icon->height * 4) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon->rgba.data()), icon->width, icon->height, 32, icon->width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_SetWindowIcon(window_, s);
      // The surface only borrows the icon's pixels and is freed as soon as the window has been
      // given it.
      SDL_FreeSurface(s);
    }
  }
  return atom;
}

WindowHandle SdlPlatform::CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                       uint32_t style, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
  auto cls = classes_.find(atom);
  // One real window: the program's main window.
  if (cls == classes_.end() || main_) return 0;
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A default x or y centres the window on the screen, clamped at 0: 800 wide on a 640-wide screen
  // gives x 0.
  if (x == kDefaultPosition || y == kDefaultPosition) {
    x = std::max((screen_->width - width) / 2, 0);
    y = std::max((screen_->height - height) / 2, 0);
  }
  WindowRecord w;
  w.handle = nextHandle_++;
  w.atom = atom;
  w.proc = cls->second.proc;
  // The visible bit is stripped so that ShowWindow, below, does the showing and posts the first
  // paint.
  w.style = style & ~kStyleVisible;
  w.exStyle = exStyle;
  w.title = title ? title : "";
  w.rect = {x, y, x + width, y + height};
  main_ = w;
  SDL_SetWindowTitle(window_, main_->title.c_str());
  ApplyGeometry();
  WindowHandle h = main_->handle;
  // The procedure may destroy the window in answer to the size message, so Find runs again before
  // showing it.
  SendMessage(h, kMsgSize, 0, PackSize(width, height));
  if ((style & kStyleVisible) && Find(h)) ShowWindow(h, kShowShow);
  return h;
}

bool SdlPlatform::DestroyWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  // The smoke run's picture of how the window looked when it closed.
  if (!shotPath_.empty() && framesFlushed_ > 0) Render(shotPath_);
  SDL_HideWindow(window_);
  SDL_SetWindowMouseRect(window_, nullptr);
  // Full screen is only left through the window manager when it was entered that way in
  // ApplyGeometry.
  if (fullscreenDesktop_ && askWindowManager_) SDL_SetWindowFullscreen(window_, 0);
  fullscreenDesktop_ = false;
  w->visible = false;
  // Sent while the record still exists, so the procedure can still read its data; resetting main_
  // afterwards lets CreateWindow make a new window.
  SendMessage(window, kMsgDestroy, 0, 0);
  main_.reset();
  // Messages still queued for it have no one to go to.
  std::erase_if(queue_, [window](const Message& m) { return m.window == window; });
  return true;
}

bool SdlPlatform::ShowWindow(WindowHandle window, int32_t command) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  bool was = w->visible;
  switch (command) {
    case kShowHide:
      SDL_HideWindow(window_);
      w->visible = false;
      // Every path returns whether the window was visible before the call.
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
  // A window going from hidden to shown gets one paint.
  if (!was) Post(kMsgPaint, 0, 0);
  return was;
}

bool SdlPlatform::SetWindowStyle(WindowHandle window, uint32_t style) {
  WindowRecord* w = Find(window);
  if (!w) return false;
  w->style = style & ~kStyleVisible;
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
  // A size message goes out only when the size really changed; wParam is 2 while maximized.
  if (resized) SendMessage(window, kMsgSize, w->maximized ? 2 : 0, PackSize(width, height));
  // The size handler may have destroyed the window, so it is looked up again.
  if ((flags & kPosShowWindow) && Find(window)) ShowWindow(window, kShowShow);
  return true;
}

// Puts the SDL window where the program's window is. A borderless window
// covering the desktop, and every window of the stretched mode, is a
// desktop-sized full-screen window; the monitor's mode never changes.
void SdlPlatform::ApplyGeometry() {
  if (!main_) return;
  const WindowRecord& w = *main_;
  // Bordered only when every bit of kStyleCaption is set.
  bool bordered = (w.style & kStyleCaption) == kStyleCaption;
  Rect desktop{0, 0, desktopWidth_, desktopHeight_};
  // On a 1920 by 1080 desktop, a borderless record of 0, 0, 1920, 1080 goes full screen; one pixel
  // smaller stays a window.
  bool full = Stretched() || (!bordered && w.rect == desktop);
  if (full) {
    // The placement happens only on entering, so further calls while full screen do not repeat it.
    if (!fullscreenDesktop_) {
      // A borderless window placed over the whole monitor. Under a desktop
      // session the window manager is also asked for full screen, so that
      // panels stay below; without one that request is unreliable (the
      // window can end up at another size) and the placement is enough.
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, desktopX_, desktopY_);
      SDL_SetWindowSize(window_, desktopWidth_, desktopHeight_);
      if (askWindowManager_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fullscreenDesktop_ = true;
    return;
  }
  if (fullscreenDesktop_ && askWindowManager_) SDL_SetWindowFullscreen(window_, 0);
  fullscreenDesktop_ = false;
  SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(window_, w.rect.Width(), w.rect.Height());
  // Record coordinates are relative to the display's origin and SDL's are global, so the display's
  // offset is added.
  SDL_SetWindowPosition(window_, desktopX_ + w.rect.left, desktopY_ + w.rect.top);
}

void SdlPlatform::DisplayModeChanged() {
  ApplyGeometry();
  // The new depth goes in wParam and the screen's size in lParam.
  if (main_)
    Post(kMsgDisplayChange, static_cast<uintptr_t>(screen_->bits),
         PackSize(screen_->width, screen_->height));
}

// ---------------------------------------------------------------------------
// Messages

void SdlPlatform::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Every message Post makes is for the main window, so without one nothing is posted.
  if (!main_) return;
  WindowHandle h = main_->handle;
  // The pointer's latest place is all that matters, and a window repaints
  // once however often it was uncovered.
  if (message == kMsgMouseMove && !queue_.empty() && queue_.back().message == kMsgMouseMove &&
      queue_.back().window == h) {
    queue_.back().wParam = wParam;
    queue_.back().lParam = lParam;
    return;
  }
  if (message == kMsgPaint) {
    // A paint already waiting covers this one.
    for (const Message& m : queue_)
      if (m.message == kMsgPaint && m.window == h) return;
  }
  queue_.push_back({h, message, wParam, lParam});
}

void SdlPlatform::DeliverClose() {
  // Pushed directly: DefWindowProc destroys the window on close unless its procedure handles it;
  // without a window the program is told to quit.
  if (main_) {
    queue_.push_back({main_->handle, kMsgClose, 0, 0});
  } else {
    PostQuitMessage(0);
  }
}

void SdlPlatform::PumpEvents() {
  // Signals' close requests are looked at before SDL's queue is drained.
  if (TakeCloseRequest()) DeliverClose();
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

Point SdlPlatform::WindowToClient(int32_t x, int32_t y) {
  if (!main_) return {x, y};
  // Unstretched, window pixels are client pixels one to one.
  if (!Stretched()) return {x, y};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Point p = WindowToScreen(StretchView(ww, wh), screen_->width, screen_->height, x, y);
  // StretchView maps window pixels to screen coordinates; subtracting the record's origin makes
  // them client coordinates.
  return {p.x - main_->rect.left, p.y - main_->rect.top};
}

Point SdlPlatform::ScreenToWindowPoint(int32_t x, int32_t y) {
  if (!main_) return {x, y};
  if (!Stretched()) return {x - main_->rect.left, y - main_->rect.top};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return ScreenToWindow(StretchView(ww, wh), screen_->width, screen_->height, x, y);
}

void SdlPlatform::Translate(const SDL_Event& e) {
  // The dialog painter sees every event first, so dialogs get input while the game's is held back
  // during a modal loop.
  painter_.ProcessEvent(e);
  bool modal = modalDepth_ > 0;
  switch (e.type) {
    case SDL_QUIT:
      DeliverClose();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID == SDL_GetWindowID(window_)) TranslateWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // Auto-repeat is dropped: the game sees one down for each press.
      if (e.key.repeat) break;
      // The key state is updated even while modal, so it stays right when the dialog closes.
      keys_.Key(e.key.keysym.scancode, down);
      uint8_t vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == 0 || modal) break;
      // A key pressed with Alt held is a system key until it is released,
      // even when Alt goes up first: Alt+Enter toggles whatever the order
      // the two keys are let go in.
      bool alt = vk == 18 || keys_.IsDown(18) || (!down && sysKeyDown_[vk]);
      // Remembered only for a down and cleared on every release, so each press is judged afresh.
      sysKeyDown_[vk] = down && alt;
      uint32_t msg = alt ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
      Post(msg, vk, 1);
      break;
    }
    case SDL_MOUSEMOTION: {
      Point c = WindowToClient(e.motion.x, e.motion.y);
      // Client position plus the record's origin gives the screen position GetCursorPos reports.
      if (main_) cursor_ = {c.x + main_->rect.left, c.y + main_->rect.top};
      if (!modal) Post(kMsgMouseMove, keys_.IsDown(1) ? 1 : 0, PackPoint(c.x, c.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      keys_.MouseButton(e.button.button, down);
      // Only the left button reaches the program as messages; the others only change the key state
      // that AsyncKeyDown and GetKeyboardState read.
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
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (main_) queue_.push_back({main_->handle, kMsgClose, 0, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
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
      Post(kMsgPaint, 0, 0);
      break;
    case SDL_WINDOWEVENT_MOVED:
      // While full screen the record keeps the program's own rectangle; SDL's placement is not
      // copied back.
      if (main_ && !fullscreenDesktop_) {
        int32_t w = main_->rect.Width(), h = main_->rect.Height();
        main_->rect.left = e.data1 - desktopX_;
        main_->rect.top = e.data2 - desktopY_;
        main_->rect.right = main_->rect.left + w;
        main_->rect.bottom = main_->rect.top + h;
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Sizes equal to the record's, such as those ApplyGeometry set itself, post nothing.
      if (main_ && !fullscreenDesktop_ &&
          (e.data1 != main_->rect.Width() || e.data2 != main_->rect.Height())) {
        main_->rect.right = main_->rect.left + e.data1;
        main_->rect.bottom = main_->rect.top + e.data2;
        Post(kMsgSize, main_->maximized ? 2 : 0, PackSize(e.data1, e.data2));
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (main_) {
        main_->minimized = true;
        // wParam 1 with a zero size marks the window as minimized.
        Post(kMsgSize, 1, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (main_) {
        main_->maximized = true;
        main_->minimized = false;
        Post(kMsgSize, 2, PackSize(main_->rect.Width(), main_->rect.Height()));
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (main_) {
        main_->maximized = false;
        main_->minimized = false;
        Post(kMsgSize, 0, PackSize(main_->rect.Width(), main_->rect.Height()));
        Post(kMsgPaint, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
      // Taken before ReadDesktop: a stretched game keeps its own mode on a new display, while an
      // unstretched one follows the new desktop, so moving from 1920 by 1080 to 2560 by 1440
      // resizes the screen and posts a display change.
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
  // Dialog input is applied before the dialogs are redrawn, so a click shows its effect in the
  // same pass.
  PumpEvents();
  ApplyDialogInput();
  RedrawDialogsIfDue();
  if (Pop(message)) return true;
  // Nothing waiting: give the processor up for a moment, waking at once if
  // an event comes.
  SDL_Event e;
  // Sleeps at most 1 ms; the event that woke it is translated before the queue is drained again.
  if (SDL_WaitEventTimeout(&e, 1)) {
    Translate(e);
    PumpEvents();
  }
  return Pop(message);
}

bool SdlPlatform::GetMessage(Message* message) {
  for (;;) {
    PumpEvents();
    // Only quit returns false, and it is still taken off the queue and copied into message.
    if (Pop(message)) return message->message != kMsgQuit;
      // A signal cannot wake SDL's wait, so wake up now and then to look.
    SDL_Event e;
    // The 100 ms bounds how late a close request from a signal is seen.
    if (SDL_WaitEventTimeout(&e, 100)) Translate(e);
  }
}

// ---------------------------------------------------------------------------
// Keyboard, cursor, joystick

bool SdlPlatform::AsyncKeyDown(int32_t virtualKey) {
  // Only 1 to 255 are virtual keys here.
  if (virtualKey <= 0 || virtualKey > 255) return false;
  // Fresh state rather than queued events: pumping refreshes the array that SDL_GetKeyboardState
  // returns.
  SDL_PumpEvents();
  int count = 0;
  const Uint8* live = SDL_GetKeyboardState(&count);
  // Any pressed scancode that maps to the key counts, so either of two keys sharing a code does.
  for (int sc = 0; sc < count && sc < KeyboardState::kScancodes; ++sc) {
    if (live[sc] && VirtualKeyFromScancode(sc) == virtualKey) return true;
  }
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  // Only SDL buttons 1 to 3 have virtual keys.
  for (int b = 1; b <= 3; ++b) {
    if ((buttons & SDL_BUTTON(b)) && VirtualKeyFromMouseButton(b) == virtualKey) return true;
  }
  return false;
}

bool SdlPlatform::ClipCursor(const Rect* screenRect) {
  if (!screenRect) {
    SDL_SetWindowMouseRect(window_, nullptr);
    return true;
  }
  Point a = ScreenToWindowPoint(screenRect->left, screenRect->top);
  Point b = ScreenToWindowPoint(screenRect->right, screenRect->bottom);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Rect r = Intersect({a.x, a.y, b.x, b.y}, {0, 0, ww, wh});
  // A rectangle wholly outside the window returns false and leaves the earlier clip as it was.
  if (IsEmpty(r)) return false;
  SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
  return SDL_SetWindowMouseRect(window_, &sr) == 0;
}

bool SdlPlatform::SetCursorPos(int32_t x, int32_t y) {
  // Stored even with no window, so GetCursorPos still reports it.
  cursor_ = {x, y};
  if (!main_) return true;
  Point p = ScreenToWindowPoint(x, y);
  SDL_WarpMouseInWindow(window_, p.x, p.y);
  return true;
}

void SdlPlatform::OpenJoystick() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  SDL_JoystickUpdate();  // also notices devices plugged in or out
  if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  // Only the first device is used.
  if (!joystick_ && SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
}

bool SdlPlatform::JoystickGetCaps(JoystickCaps* caps) {
  OpenJoystick();
  if (!joystick_) return false;
  caps->xMin = 0;
  caps->xMax = 65535;
  return true;
}

bool SdlPlatform::JoystickGetPosition(JoystickPosition* position) {
  OpenJoystick();
  if (!joystick_) return false;
  auto axis = [this](int i) -> uint32_t {
    // An axis the device lacks reads 32767, just below the middle of 0 to 65535.
    if (i >= SDL_JoystickNumAxes(joystick_)) return 32767;
    // SDL's range of -32768 to 32767 is shifted to 0 to 65535, the range JoystickGetCaps reports.
    return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, i) + 32768);
  };
  position->x = axis(0);
  position->y = axis(1);
  position->buttons = 0;
  // The mask holds at most 32 buttons.
  int n = std::min(SDL_JoystickNumButtons(joystick_), 32);
  for (int b = 0; b < n; ++b) {
    if (SDL_JoystickGetButton(joystick_, b)) position->buttons |= 1u << b;
  }
  return true;
}

int32_t SdlPlatform::CreateSoundDevice(SoundDevice** out) {
  *out = nullptr;
  // The audio subsystem did not start in Start, so there is no device.
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return kErrNoDevice;
  // One output is shared by every sound device while any of them keeps it alive.
  std::shared_ptr<AudioOutput> audio = audio_.lock();
  if (!audio) {
    std::string error;
    audio = OpenAudioOutput(&error);
    if (!audio) return kErrNoDevice;
    audio_ = audio;
  }
  *out = NewSoundDevice(audio);
  return kOk;
}

// ---------------------------------------------------------------------------
// Pacing and presentation

int32_t SdlPlatform::WaitForVerticalBlank() {
  uint64_t wait = pacer_.NextWait(NowNanos());
  if (wait > 0) SleepNanos(wait);
  ++framesWaited_;
  // A negative maxFrames sets no bound.
  if (options_.maxFrames >= 0 && static_cast<int64_t>(framesWaited_) >= options_.maxFrames)
    RequestClose();
  return kOk;
}

// Draws the screen into the window and swaps; with a path, also writes what
// was drawn to a PNG file first.
bool SdlPlatform::Render(const std::string& shot, std::string* error) {
  if (!main_ || !main_->visible || main_->minimized) {
    if (error) *error = "no visible window";
    return false;
  }
  // Made current on every draw before any GL call.
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_PumpEvents();  // takes in a size change the window system has made
  int dw = 0, dh = 0;
  // In pixels, which on a high-DPI display can be more than the window's size.
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (Stretched()) {
    presenter_.Draw(*screen_, {0, 0, screen_->width, screen_->height}, StretchView(dw, dh), dw,
                    dh);
  } else {
    // Unstretched, the record's rectangle of the screen fills the whole drawable.
    presenter_.Draw(*screen_, main_->rect, {0, 0, dw, dh}, dw, dh);
  }
  if (DialogsOpen()) painter_.Draw(Dialogs(), box_, &dialogInput_);
  UpdateCursor();
  lastRenderTicks_ = SDL_GetTicks();
  bool ok = true;
  if (!shot.empty()) {
    // Read before the swap, while the back buffer still holds what was just drawn.
    std::vector<uint8_t> rgb = GlPresenter::ReadPixels(dw, dh);
    ok = stbi_write_png(shot.c_str(), dw, dh, 3, rgb.data(), dw * 3) != 0;
    if (!ok) {
      if (error) *error = "cannot write " + shot;
      else std::fprintf(stderr, "zentrova: cannot write %s\n", shot.c_str());
    }
  }
  SDL_GL_SwapWindow(window_);
  return ok;
}


// ---------------------------------------------------------------------------
// Dialogs

void SdlPlatform::UpdateCursor() {
  // Dialogs need the pointer even where the game hides it.
  bool show = cursorCounter_ >= 0 || DialogsOpen();
  // SDL is called only when the wanted state changes.
  if (show != cursorShown_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  cursorShown_ = show;
}

// Clicks and selections drawn last frame reach the controls and the dialog
// procedure now, outside the drawing.
void SdlPlatform::ApplyDialogInput() {
  if (dialogInput_.empty()) return;
  std::vector<DialogInput> input;
  // Taken out before handling, so input added while these run waits for the next call.
  input.swap(dialogInput_);
  for (const DialogInput& in : input) {
    // Click and Select report whether the dialog procedure should get a command.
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
      // Posted again, so the program's own loop still sees the quit.
      PostQuitMessage(static_cast<int32_t>(m.wParam));
      return false;
    }
    DispatchMessage(m);
  }
  uint32_t since = SDL_GetTicks() - lastRenderTicks_;
  // A draw is the whole step; otherwise the step waits for the rest of 16 ms, so 10 ms after a
  // draw it waits 6, and after a failed draw a full 16.
  if (since >= 16 && Render()) return true;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, since < 16 ? static_cast<int>(16 - since) : 16)) Translate(e);
  return true;
}

void SdlPlatform::DialogClosed() {
  UpdateCursor();
  // What the dialog covered is the program's to draw again.
  Post(kMsgPaint, 0, 0);
  // Zero makes the next due check draw at once.
  lastRenderTicks_ = 0;
}

int32_t SdlPlatform::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                    DialogProc proc, void* context) {
  DialogHandle h = Dialogs().Create(dialog, owner, 0, proc, context, true);
  ++modalDepth_;
  // Initialised before the first step, so its first draw shows its initial state.
  if (proc) proc(h, kDialogInit, 0, context);
  int32_t result = -1;
  lastRenderTicks_ = 0;
  // Finished fills result when the dialog ends; a quit ends the loop early and leaves -1 unless
  // Finished already set it.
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
  // The outer box comes back afterwards, so a box raised while another is up does not lose it.
  MessageBoxState* outer = box_;
  box_ = &box;
  ++modalDepth_;
  lastRenderTicks_ = 0;
  // An answer of 0 means none yet.
  while (box.answer == 0 && ModalStep()) {
  }
  --modalDepth_;
  box_ = outer;
  DialogClosed();
  // Closing the program is no consent to anything: No, or OK.
  if (box.answer == 0) return yesNo ? kAnswerNo : kAnswerOk;
  return box.answer;
}

}  // namespace

bool CaptureWindowPng(const std::string& path, std::string* error) {
  if (!gLive) {
    *error = "the SDL backend is not running";
    return false;
  }
  return gLive->Capture(path, error);
}

std::unique_ptr<Platform> CreateSdlPlatform(const Options& options, std::string* error) {
  auto p = std::make_unique<SdlPlatform>(options);
  // On failure the platform is destroyed here, and its Stop undoes whatever Start made.
  if (!p->Start(error)) return nullptr;
  return p;
}

}  // namespace platform::sdl
