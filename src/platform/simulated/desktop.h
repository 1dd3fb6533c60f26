// The simulated desktop: a deterministic stand-in for a whole desktop in
// memory (windows, the message queue, a virtual clock, an 8-bit screen, a
// mixer, the input devices, dialogs and message boxes), driven by an event
// script. The headless backend is this desktop with a WAV writer and test
// control; the page keeps it and gives it the browser's clock and devices.
//
// - Clock: virtual milliseconds from 0. WaitForVerticalBlank advances to the
//   next frame boundary (frame n begins at n * 1000 / 60 ms, rounded down);
//   a PeekMessage that finds nothing advances 1 ms; a blocking wait
//   (GetMessage, a modal dialog or message box with nothing to do) jumps to
//   the next scripted event.
// - Ending: a blocking wait with no scripted event left asks the program to
//   close (kMsgClose to the main window, or the quit message without one;
//   the quit message if it still waits after that). With a frame bound the
//   desktop asks the program to close after that many vertical blanks, or
//   once that many frames' worth of time has passed since the script's last
//   event. With closeAtScriptEnd it asks as soon as its script has been
//   played to its end, so every run ends.
// - Desktop: 1024 x 768; framed windows have a 3-pixel border and a
//   19-pixel caption (15 for tool windows); the main window is the first
//   window created that still exists.
// - Script events are applied in order as the clock reaches their time:
//   key and mouse events change the input state and post their messages
//   (keys to the active window, mouse messages in client coordinates of the
//   window under the pointer), `activate`/`deactivate` post kMsgActivateApp
//   and kMsgActivate when the application's activation changes (it starts
//   active), `close` posts kMsgClose. Dialog clicks, checks and
//   selections change the control at once; the dialog procedure gets the
//   command from the modal dialog's loop.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs/message_box_keys.h"
#include "platform/simulated/script.h"
#include "platform/windowing/window_registry.h"

namespace platform::simulated {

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

// A message box shown on the desktop, and how it was answered.
struct MessageBoxRecord {
  std::string text, caption;
  uint32_t type = 0;
  int32_t answer = 0;
};

// Every service but the store, which the backend built on the desktop adds.
class Desktop : public Backend, public DesktopServices {
 public:
  Desktop(const Options& options, bool closeAtScriptEnd);
  ~Desktop() override;

  // --- Clock
  // The platform's clock is 32-bit milliseconds and wraps like the real
  // one; the desktop counts in 64 bits, so a long run never stalls.
  uint32_t TickCount() override { return static_cast<uint32_t>(now_); }

  // --- Windows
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
  intptr_t DispatchMessage(const Message& message) override;
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;

  // --- Message queue
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void PostMessage(const Message& message) override;
  void PostQuitMessage(int32_t exitCode) override;
  void RequestClose() override;

  // --- Input devices
  void GetKeyboardState(uint8_t state[256]) override;
  bool AsyncKeyDown(int32_t virtualKey) override;

  int32_t ShowCursor(bool show) override;
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool GetCursorPos(Point* screenPoint) override;

  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;

  // --- Screen and sound
  int32_t CreateScreenDevice(ScreenDevice** out) override;
  int32_t CreateSoundDevice(SoundDevice** out) override;

  // --- Dialogs
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override;
  void DestroyDialog(DialogHandle dialog) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  // --- Control (the headless backend's tests, the page's scripted runs)
  bool LoadScript(const std::string& text, std::string* error);
  void SetScript(const Script& script);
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
  void MixTo(uint64_t time);
  // The first shot of the script that could not be written, or "".
  const std::string& ShotError() const { return outputError_; }

  // Window helpers (windows.cpp).
  WindowRec* FindWindow(WindowHandle window);
  Rect ClientScreenRect(const WindowRec& w) const;  // the client area in screen coordinates

 protected:
  // Every sample mixed, as it is made (the headless backend's WAV writer).
  virtual void Mixed(const uint8_t* samples, size_t count) {}
  virtual void MixedSilence(uint64_t count) {}

  // Requests from outside the desktop (the headless backend's signals),
  // taken at every poll and wait as the clock moves.
  virtual void TakeOutsideRequests() {}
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

// The device state lives beside the devices (screen.cpp, sound.cpp).
Desktop::ScreenState* NewScreenState(Desktop* owner);
void DeleteScreenState(Desktop::ScreenState* state);
Desktop::SoundState* NewSoundState();
void DeleteSoundState(Desktop::SoundState* state);

}  // namespace platform::simulated
