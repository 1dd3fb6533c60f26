// The headless backend's state and its Platform implementation. Internal to
// src/platform/headless/.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "platform/dialogs/message_box_keys.h"
#include "platform/platform.h"
#include "platform/screen/screen_shared.h"
#include "platform/windowing/window_registry.h"

namespace platform::headless {

class HeadlessPlatform;
class HSurface;
class HSoundBuffer;

constexpr int32_t kDesktopWidth = 1024;
constexpr int32_t kDesktopHeight = 768;
constexpr int32_t kDesktopBits = 32;
constexpr uint32_t kSampleRate = 22050;

struct FrameInsets {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets InsetsFor(uint32_t style, uint32_t exStyle);

struct WindowRec : WindowRecBase {
  Rect outer;
  Rect restoreOuter;  // while maximized: the rectangle to restore
  int32_t sentWidth = -1, sentHeight = -1;  // client size of the last kMsgSize
};

// The web backend builds on this simulated desktop and replaces the clock,
// the waits and the devices' output with the browser's.
class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(const Options& options, bool closeAtScriptEnd);
  ~HeadlessPlatform() override;

  // --- Platform
  // The platform's clock is 32-bit milliseconds and wraps like the real
  // one; the backend counts in 64 bits, so a long run never stalls.
  uint32_t TickCount() override { return static_cast<uint32_t>(now_); }
  ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) override;
  bool UnregisterWindowClass(ClassAtom atom) override;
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
  bool AdjustWindowRect(Rect* rect, uint32_t style, uint32_t exStyle) override;
  bool GetClientRect(WindowHandle window, Rect* client) override;
  bool ClientToScreen(WindowHandle window, Point* point) override;
  bool SetWindowTitle(WindowHandle window, const char* title) override;
  std::string GetWindowTitle(WindowHandle window) override;
  bool ActivateWindow(WindowHandle window) override;
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  int32_t ScreenWidth() override { return screenWidth_; }
  int32_t ScreenHeight() override { return screenHeight_; }

  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void PostMessage(const Message& message) override;
  void PostQuitMessage(int32_t exitCode) override;
  intptr_t DispatchMessage(const Message& message) override;
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;

  void GetKeyboardState(uint8_t state[256]) override;
  bool AsyncKeyDown(int32_t virtualKey) override;

  int32_t ShowCursor(bool show) override;
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool GetCursorPos(Point* screenPoint) override;

  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;

  int32_t CreateScreenDevice(ScreenDevice** out) override;
  int32_t CreateSoundDevice(SoundDevice** out) override;

  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override;
  void DestroyDialog(DialogHandle dialog) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  void RequestClose() override;

  // --- Control (headless.h)
  bool LoadScript(const std::string& text, std::string* error);
  bool ScriptFinished() const { return nextEvent_ >= script_.size(); }
  uint64_t Now() const { return now_; }
  void AdvanceTo(uint64_t time);
  void ApplyDue() { AdvanceTo(now_); }
  int64_t Frames() const { return frames_; }
  bool CloseRequested() const { return closeRequested_; }
  void KeyEvent(int32_t vk, bool down);
  void KeyToDialogs(uint32_t code);
  void MouseMoveClient(int32_t x, int32_t y);
  void MouseButtonEvent(int32_t buttonKey, bool down);
  void JoyPlug(bool plugged) { joyPlugged_ = plugged; }
  void JoyX(uint32_t raw) { joyX_ = raw > 65535 ? 65535 : raw; }
  void JoyButton(int32_t button, bool down);
  void SetAppActive(bool active);
  void CloseMain();
  void QueueDialogAction(ScriptOp op, int32_t id, int32_t value, int32_t line);
  void QueueAnswer(int32_t answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRecord>& MessageBoxLog() const { return messageBoxes_; }
  WindowHandle MainWindow() const;
  WindowHandle ActiveWindowHandle() const { return activeWindow_; }
  bool AppActive() const { return appActive_; }
  Rect CursorClip() const;
  int32_t CursorCounter() const { return cursorCounter_; }

  // Screen (screen.cpp).
  struct ScreenState;
  ScreenState& Screen() { return *screen_; }
  std::vector<uint8_t> FrameValues();
  std::vector<uint8_t> FrameRgb();
  void DisplayMode(int32_t* width, int32_t* height, int32_t* bits) const;
  PaletteEntry SlotColour(int32_t slot) const;
  bool WriteFramePng(const std::string& path, std::string* error);
  void SetDisplaySize(int32_t width, int32_t height, int32_t bits);
  void LoseSurfaces();
  void SetDevicesAvailable(bool screen, bool sound) {
    screenAvailable_ = screen;
    soundAvailable_ = sound;
  }
  Point FrameOrigin() const;
  std::vector<uint8_t> ScreenValues() const;
  virtual int32_t WaitForVerticalBlank();
  bool CopiesPending() const;  // copies to the primary surface not yet flushed
  virtual void FlushPresent();

  // Sound (sound.cpp).
  struct SoundState;
  SoundState& Sound() { return *sound_; }
  const std::vector<uint8_t>& Mix() const;
  // Hands over the samples mixed since the last call and forgets them, so a
  // backend that plays the mix keeps no history.
  void TakeNewMix(std::vector<uint8_t>* samples);
  void KeepMix(bool keep);
  bool WriteWav(const std::string& path, std::string* error);
  bool StreamWav(const std::string& path, std::string* error, uint64_t maxSamples);
  void MixTo(uint64_t time);
  // Closes the WAV stream; false with the first output (shot, WAV) that
  // could not be written.
  bool FinishOutputs(std::string* error);

  // Window helpers (windows.cpp).
  WindowRec* FindWindow(WindowHandle window);
  Rect ClientScreenRect(const WindowRec& w) const;  // the client area in screen coordinates

 protected:
  void ApplyEvent(const ScriptEvent& ev);
  void Warn(int32_t line, const std::string& message);
  bool PopQueued(Message* message);
  // One step of a blocking wait: jump to the next scripted event, or ask the
  // program to close when there is none.
  void WaitStep();
  void SendSizeIfChanged(WindowRec& w);
  void BringToTop(WindowHandle window);
  WindowHandle WindowAt(Point screen) const;
  void PostMouseMessage(uint32_t message);
  void ClampCursor();
  void DeliverDialogCommands(DialogHandle dialog, bool* delivered);

  Options options_;
  uint64_t now_ = 0;
  std::string outputError_;  // the first shot that could not be written
  int64_t frames_ = 0;
  std::vector<ScriptEvent> script_;
  size_t nextEvent_ = 0;
  bool closeAtScriptEnd_ = false;
  bool closeRequested_ = false;
  bool applying_ = false;

  std::deque<Message> queue_;
  bool quitPending_ = false;
  int32_t quitCode_ = 0;

  WindowRegistry<WindowRec> windows_;
  std::vector<WindowHandle> zOrder_;  // topmost first
  WindowHandle activeWindow_ = 0;
  bool appActive_ = true;

  bool rawKeys_[256] = {};
  Point cursor_{kDesktopWidth / 2, kDesktopHeight / 2};
  bool clipping_ = false;
  Rect clip_;
  int32_t cursorCounter_ = 0;

  bool joyPlugged_ = false;
  uint32_t joyX_ = 32767, joyY_ = 32767, joyButtons_ = 0;

  struct PendingCommand {
    DialogHandle dialog;
    int32_t id;
  };
  std::deque<PendingCommand> commands_;
  std::deque<int32_t> answers_;
  int32_t messageBoxDepth_ = 0;
  MessageBoxKeys* boxKeys_ = nullptr;  // the open message box's keyboard
  int32_t keyAnswer_ = 0;              // what a key answered it, 0: nothing yet
  std::vector<MessageBoxRecord> messageBoxes_;

  int32_t screenWidth_ = kDesktopWidth, screenHeight_ = kDesktopHeight;
  int32_t screenBits_ = kDesktopBits;
  bool screenAvailable_ = true, soundAvailable_ = true;
  ScreenState* screen_;
  SoundState* sound_;
};

// Points the control API (headless.h) at `backend` (a backend built on this one).
void MakeCurrent(HeadlessPlatform* backend);

// The device state lives beside the devices (screen.cpp, sound.cpp).
HeadlessPlatform::ScreenState* NewScreenState(HeadlessPlatform* owner);
void DeleteScreenState(HeadlessPlatform::ScreenState* state);
HeadlessPlatform::SoundState* NewSoundState();
void DeleteSoundState(HeadlessPlatform::SoundState* state);

}  // namespace platform::headless
