// The SDL backend's one platform object, shared by its files: windows,
// events and input, devices, dialogs, presenting.
#pragma once

#include <SDL.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/input/keyboard_state.h"
#include "platform/port/close_signals.h"
#include "platform/screen/display_scale.h"
#include "platform/screen/frame_pacer.h"
#include "platform/screen/screen_objects.h"
#include "platform/screen/view_scaling.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/gl_presenter.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/sound_device.h"
#include "platform/sdl/x11/gl_window.h"
#include "platform/sdl/x11/x11_presenter.h"
#include "platform/sdl/x11/x11_window.h"
#include "platform/windowing/window_registry.h"

namespace platform::sdl {

struct WindowRecord : WindowRecBase {
  Rect rect;  // client area = outer rectangle, in screen coordinates
  bool minimized = false;
};

inline intptr_t PackSize(int32_t w, int32_t h) { return PackPoint(w, h); }

// Every service; the store is the shared one of files.
class SdlPlatform final : public Backend, public DesktopServices, public ScreenHost {
 public:
  explicit SdlPlatform(const Options& options);
  ~SdlPlatform() override { Stop(); }

  bool Start(std::string* error);
  void Stop();

  // ---- Clock
  uint32_t TickCount() override { return SDL_GetTicks() - startTicks_; }

  // ---- Windows
  ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) override;
  bool UnregisterWindowClass(ClassAtom atom) override { return windows_.UnregisterClass(atom); }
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
    if (!w) return 0;
    return w->style | (w->visible ? kStyleVisible : 0u) | (w->maximized ? kStyleMaximize : 0u);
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
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) override {
    if (message == kMsgClose) DestroyWindow(window);
    return 0;
  }
  int32_t ScreenWidth() override { return screen_->width; }
  int32_t ScreenHeight() override { return screen_->height; }

  // ---- Message queue
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void PostMessage(const Message& message) override { queue_.push_back(message); }
  void PostQuitMessage(int32_t exitCode) override {
    quitting_ = true;
    queue_.push_back({0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0});
  }
  void RequestClose() override { RaiseCloseRequest(); }
  intptr_t DispatchMessage(const Message& message) override {
    // What the window system uncovers is erased before it is painted, so no
    // stale picture stays beside the frame after a move or a mode change.
    if (message.message == kMsgPaint) SendMessage(message.window, kMsgEraseBackground, 0, 0);
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
  }
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override {
    return windows_.Send(window, message, wParam, lParam);
  }

  // ---- Input devices: keyboard
  void GetKeyboardState(uint8_t state[256]) override { keys_.Snapshot(state); }
  bool AsyncKeyDown(int32_t virtualKey) override;

  // ---- Input devices: pointer
  int32_t ShowCursor(bool show) override {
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

  // ---- Input devices: joystick
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;

  // ---- Screen and sound
  int32_t CreateScreenDevice(ScreenDevice** out) override {
    *out = NewScreenDevice(screen_);
    return S_OK;
  }
  int32_t CreateSoundDevice(SoundDevice** out) override;

  // ---- Dialogs (control state: the shared dialog manager)
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override {
    DialogHandle h = DialogState().Create(dialog, 0, owner, nullptr, nullptr, false);
    DialogsChanged();  // show it at the next pump
    return h;
  }
  void DestroyDialog(DialogHandle dialog) override {
    DialogState().Destroy(dialog);
    DialogClosed();
  }
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;
  bool ShowMessageBoxFor(WindowHandle owner, const std::string& text, const std::string& caption,
                         uint32_t type, uint32_t ms) override;
  void IgnoreDeviceInput(bool ignore) override { deviceInputIgnored_ = ignore; }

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
  // Shows the frame, unless it is late (see FramePacer).
  void Flush() override;

  bool Capture(const std::string& path, std::string* error) { return Render(path, error); }
  bool PresentsThroughX() const { return xPresenter_.Attached(); }
  bool FirstFrameBeforeOpenGl() const { return firstFrameBeforeGl_; }
  SDL_Window* Window() const { return window_; }
  int64_t FramesPresented() const { return framesPresented_; }

 private:
  WindowRecord* Find(WindowHandle h) { return windows_.Find(h); }
  // The one window SDL shows, when the program has made it.
  WindowRecord* Main() {
    auto& all = windows_.Windows();
    return all.empty() ? nullptr : &all.begin()->second;
  }
  bool Stretched() const {
    return screen_->width != desktopWidth_ || screen_->height != desktopHeight_;
  }
  void ReadDesktop();
  void ApplyGeometry();
  void LeaveFullScreen();
  void PlaceClient();
  void ApplyClip();
  bool WaitEvent(SDL_Event* e, int ms);
  void CheckFrameBound();
  void PumpEvents();
  bool PaintQueued() const;
  void Translate(const SDL_Event& e);
  // A sound device that went away is opened again when it can be.
  void SoundDeviceRemoved(uint32_t device);
  void ServiceSound();
  void TranslateWindowEvent(const SDL_WindowEvent& e);
  void DeliverClose();
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool Pop(Message* message);
  Point WindowToClient(int32_t x, int32_t y);
  Point ScreenToWindowPoint(int32_t x, int32_t y);
  // Where the virtual desktop lies on the monitor, and the client area in
  // the window: at scale N, each virtual pixel is N x N real ones.
  ScaleMap DesktopScaleMap() const { return DesktopMap(monitorWidth_, monitorHeight_, scale_); }
  ScaleMap WindowMap() const {
    ScaleMap m = DesktopScaleMap();
    return fullscreenDesktop_ ? m : ScaleMap{scale_, 0, 0};
  }
  Viewport StretchView(int32_t width, int32_t height) const {
    return FitAspect(screen_->width, screen_->height, width, height);
  }
  bool Render(const std::string& shot = {}, std::string* error = nullptr);
  bool RenderByX();
  void Presented();
  bool DialogsOpen() { return box_ != nullptr || !DialogState().Dialogs().empty(); }
  void ApplyDialogInput();
  void KeyToDialogs(uint32_t vk);
  void RedrawDialogsIfDue();
  void DialogsChanged();
  bool StartPainter();
  bool StartPresenter(std::string* error = nullptr);
  // The OpenGL context of a window that started without one.
  bool StartGl(std::string* error = nullptr);
  bool ChooseVsync();
  bool DialogsSettling();
  int DialogRedrawInMs();
  int IdleWaitMs();
  void WaitForEvent(int timeoutMs);
  bool ModalStep();
  void DialogClosed();
  MessageBoxState* OpenBox(MessageBoxState* box);
  void CloseBox(MessageBoxState* outer);
  void UpdateCursor();
  // Hot-plugging, and Start as ESC.
  void PollGamepads();
  // PrintScreen / F12: the frame as shown, into the screenshot folder.
  void TakeScreenshot();

  Options options_;
  StoreOf store_ = SystemStore();
  SDL_Window* window_ = nullptr;
  GlWindow gl_;
  bool glFailed_ = false;
  bool firstFrameBeforeGl_ = false;
  bool videoStarted_ = false;
  GlPresenter presenter_;
  // Set: frames without a dialog reach the window through the X server
  // rather than OpenGL.
  X11Presenter xPresenter_;
  bool lastDrawnByX_ = false;
  ImguiDialogs painter_;
  std::vector<DialogInput> dialogInput_;
  MessageBoxState* box_ = nullptr;
  int modalDepth_ = 0;  // modal dialogs and message boxes running
  bool deviceInputIgnored_ = false;
  uint32_t lastRenderTicks_ = 0;
  bool exposed_ = false;  // the window system lost or resized what we drew
  bool frontLost_ = false;  // the window shows less than was drawn into it
  uint32_t dialogsSettleUntil_ = 0;
  bool dialogsDrawn_ = false;  // by the last Render
  bool painterFailed_ = false;
  bool presenterStarted_ = false, presenterFailed_ = false;
  // How long an idle wait sleeps at most: the program's own deadlines
  // (the title's next screen) are seconds away.
  static constexpr int kIdleWaitMs = 100;
  static constexpr int kFrameMs = 16;
  static constexpr uint32_t kDialogSettleMs = 250;
  bool cursorShown_ = true;
  std::shared_ptr<ScreenState> screen_ = std::make_shared<ScreenState>();
  std::weak_ptr<AudioOutput> audio_;
  uint32_t startTicks_ = 0;

  WindowRegistry<WindowRecord> windows_;
  bool fullscreenDesktop_ = false;
  bool wmFullScreen_ = false;  // full screen is the window manager's state
  X11Window x11_;
  bool clipping_ = false;
  Rect clip_;  // screen coordinates, while clipping_
  // The program has posted its quit: its waits and dialogs end.
  bool quitting_ = false;

  int displayIndex_ = 0;
  int32_t desktopX_ = 0, desktopY_ = 0, desktopWidth_ = 0, desktopHeight_ = 0;
  int32_t desktopBits_ = 32;
  // The monitor in real pixels; the desktop above is it divided by scale_.
  int32_t monitorWidth_ = 0, monitorHeight_ = 0;
  int32_t scale_ = 1;

  std::deque<Message> queue_;
  KeyboardState keys_;
  std::array<bool, 256> sysKeyDown_{};  // went down as a system key
  int32_t cursorCounter_ = 0;
  Point cursor_;

  Gamepads pads_;
  bool padEscape_ = false;  // Start is held as ESC

  FramePacer pacer_;
  uint64_t framesWaited_ = 0;
  uint64_t framesAtLastPoll_ = ~uint64_t{0};
  bool frameBoundReached_ = false;  // --max-frames has asked to close
  int64_t framesFlushed_ = 0;
  int64_t framesPresented_ = 0;  // swaps
  std::string shotPath_;
  int64_t shotFrame_ = 1;  // the present that ZT_SDL_SCREENSHOT captures
};

}  // namespace platform::sdl
