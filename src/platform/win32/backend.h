// The Win32 backend's one platform object, shared by its files: the
// program's window on one real window, its messages and input, the screen
// through GDI, sound through waveOut, gamepads, real dialogs and the
// registry.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/input/keyboard_state.h"
#include "platform/screen/display_scale.h"
#include "platform/screen/frame_pacer.h"
#include "platform/screen/screen_objects.h"
#include "platform/screen/view_scaling.h"
#include "platform/win32/audio_output.h"
#include "platform/win32/gamepads.h"
#include "platform/win32/gdi_presenter.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/win32.h"
#include "platform/windowing/window_registry.h"

namespace platform::win32 {

// A 32-bit icon with its alpha, from RGBA rows (windows.cpp).
HICON IconFromRgba(const Icon& icon);

struct WindowRecord : WindowRecBase {
  Rect rect;  // client area = outer rectangle, in the virtual desktop's coordinates
  bool minimized = false;
};

class Win32Platform final : public Backend, public DesktopServices, public ScreenHost {
 public:
  explicit Win32Platform(const Options& options);
  ~Win32Platform() override;

  bool Start(std::string* error);

  // ---- Clock
  uint32_t TickCount() override;

  // ---- Windows
  ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) override;
  bool UnregisterWindowClass(ClassAtom atom) override { return windows_.UnregisterClass(atom); }
  WindowHandle CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool DestroyWindow(WindowHandle window) override;
  void SetWindowData(WindowHandle window, void* data) override;
  void* GetWindowData(WindowHandle window) override;
  bool ShowWindow(WindowHandle window, int32_t command) override;
  bool IsWindowVisible(WindowHandle window) override;
  uint32_t GetWindowStyle(WindowHandle window) override;
  bool SetWindowStyle(WindowHandle window, uint32_t style) override;
  bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) override;
  bool GetWindowRect(WindowHandle window, Rect* outer) override;
  // The system draws the real frame outside the client area and reports the
  // client area's place: the frame here has no size.
  bool AdjustWindowRect(Rect*, uint32_t, uint32_t) override { return true; }
  bool GetClientRect(WindowHandle window, Rect* client) override;
  bool ClientToScreen(WindowHandle window, Point* point) override;
  bool SetWindowTitle(WindowHandle window, const char* title) override;
  std::string GetWindowTitle(WindowHandle window) override;
  bool ActivateWindow(WindowHandle window) override;
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  intptr_t DispatchMessage(const Message& message) override;
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override {
    return windows_.Send(window, message, wParam, lParam);
  }
  int32_t ScreenWidth() override { return screen_->width; }
  int32_t ScreenHeight() override { return screen_->height; }

  // ---- Message queue
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void PostMessage(const Message& message) override { queue_.push_back(message); }
  void PostQuitMessage(int32_t exitCode) override;
  void RequestClose() override;

  // ---- Input devices
  void GetKeyboardState(uint8_t state[256]) override { keys_.Snapshot(state); }
  bool AsyncKeyDown(int32_t virtualKey) override;
  int32_t ShowCursor(bool show) override;
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool GetCursorPos(Point* screenPoint) override {
    *screenPoint = cursor_;
    return true;
  }
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;
  void IgnoreDeviceInput(bool ignore) override { deviceInputIgnored_ = ignore; }

  // ---- Screen and sound
  int32_t CreateScreenDevice(ScreenDevice** out) override {
    *out = NewScreenDevice(screen_);
    return S_OK;
  }
  int32_t CreateSoundDevice(SoundDevice** out) override;

  // ---- Dialogs (control state: the shared dialog manager; dialogs.cpp)
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override;
  void DestroyDialog(DialogHandle dialog) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  // ---- ScreenHost
  bool ClientScreenRect(WindowHandle window, Rect* rect) override;
  void DesktopMode(int32_t* width, int32_t* height, int32_t* bits) override {
    *width = desktopWidth_;
    *height = desktopHeight_;
    *bits = 32;
  }
  void DisplayModeChanged() override;
  int32_t WaitForVerticalBlank() override;
  // Shows the frame, unless it is late (see FramePacer).
  void Flush() override;

  // The window procedure of the one real window (events.cpp).
  LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // A close asked from outside the window: the console, the session's end.
  void RaiseCloseRequest();
  // A close has been asked and not yet delivered to the program.
  bool CloseAsked() const { return closeRequested_; }
  // A control of a real dialog was used (dialogs.cpp).
  void RealCommand(HWND dialog, int32_t id, uint32_t code, HWND control);

 private:
  // How long an idle wait sleeps at most: the program's own deadlines (the
  // title's next screen) are seconds away.
  static constexpr DWORD kIdleWaitMs = 100;
  static constexpr DWORD kFrameMs = 16;

  WindowRecord* Find(WindowHandle h) { return windows_.Find(h); }
  WindowRecord* Main() {
    auto& all = windows_.Windows();
    return all.empty() ? nullptr : &all.begin()->second;
  }
  bool Stretched() const {
    return screen_->width != desktopWidth_ || screen_->height != desktopHeight_;
  }
  ScaleMap DesktopScaleMap() const { return DesktopMap(monitor_.Width(), monitor_.Height(), scale_); }
  ScaleMap WindowMap() const {
    ScaleMap m = DesktopScaleMap();
    return fullscreen_ ? m : ScaleMap{scale_, 0, 0};
  }
  Viewport StretchView() const;
  Rect ClientSize() const;  // the real client area, (0, 0, w, h)

  // windows.cpp
  void ReadDesktop();
  void ApplyGeometry();
  void MakeRealWindow(const WindowRecord& w);

  // events.cpp
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool Pop(Message* message);
  void DeliverClose();
  // Takes in what Windows has for the window; false once it is gone.
  void PumpReal();
  void WaitForInput(DWORD timeoutMs);
  void KeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void MouseMessage(UINT message, LPARAM lParam);
  void Activated(bool active);
  Point RealToClient(int32_t x, int32_t y) const;
  Point ScreenToReal(int32_t x, int32_t y) const;
  void ApplyClip();
  void UpdateCursor();
  void PollGamepads();

  // present.cpp
  void CheckFrameBound();
  bool Render(HDC dc);
  void PaintNow();

  // dialogs.cpp
  bool DialogsOpen() const { return modalDepth_ > 0 || !realDialogs_.empty(); }
  HWND MakeRealDialog(DialogHandle dialog, HWND owner);
  void DropRealDialog(DialogHandle dialog);
  HWND RealHandle(DialogHandle dialog) const;
  void SyncRealDialog(DialogHandle dialog);
  bool RealDialogMessage(MSG* msg);
  void TakeScreenshot();

  Options options_;
  StoreOf store_ = registry::RegistryStore();
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  bool classRegistered_ = false;
  LARGE_INTEGER frequency_{}, start_{};
  WindowRegistry<WindowRecord> windows_;
  std::deque<Message> queue_;
  bool quitting_ = false;
  HANDLE closeEvent_ = nullptr;           // set from the console's thread
  std::atomic<bool> closeRequested_{false};

  std::shared_ptr<ScreenState> screen_ = std::make_shared<ScreenState>();
  Rect monitor_;  // the primary monitor, real pixels
  int32_t scale_ = 1;
  int32_t desktopWidth_ = 0, desktopHeight_ = 0;  // the virtual desktop: monitor / scale
  bool fullscreen_ = false;  // the window covers the monitor without a frame
  bool placing_ = false;  // the window is being put in place: its moves are ours
  bool wholeDue_ = true;  // the next present draws the whole client area
  GdiPresenter presenter_;

  FramePacer pacer_;
  uint64_t framesWaited_ = 0;
  uint64_t framesAtLastPoll_ = ~uint64_t{0};
  bool frameBoundReached_ = false;

  KeyboardState keys_;
  std::array<bool, 256> sysKeyDown_{};
  bool active_ = false;
  int32_t cursorCounter_ = 0;
  Point cursor_;
  bool clipping_ = false;
  Rect clip_;  // virtual screen coordinates, while clipping_
  bool deviceInputIgnored_ = false;

  Gamepads pads_;
  bool padEscape_ = false;
  std::weak_ptr<AudioOutput> audio_;

  int32_t modalDepth_ = 0;
  struct RealDialog {
    DialogHandle handle = 0;
    HWND hwnd = nullptr;
    std::vector<HICON> icons;
  };
  std::vector<RealDialog> realDialogs_;
  bool syncing_ = false;  // the program's own change is being shown: no command for it
};

}  // namespace platform::win32
