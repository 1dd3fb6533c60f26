// The recorder and the player: one Platform in front of the real backend.
// Recording, it passes every call on and writes down what the program read;
// playing, it answers the program's reads from the recording and passes the
// rest (windows, screen, sound) on, so that either backend shows the run.
#pragma once

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/replay/replay_file.h"

namespace platform::replay {

class ReplayPlatform final : public Platform {
 public:
  // Recording into `out` (owned), or playing `recording` (path for messages).
  ReplayPlatform(std::unique_ptr<Platform> inner, FILE* out);
  ReplayPlatform(std::unique_ptr<Platform> inner, Recording recording, std::string path);
  ~ReplayPlatform() override;

  Platform& Inner() { return *inner_; }
  int64_t Frame() const { return frame_; }
  void CountFrame() { ++frame_; }
  void Check(int64_t playFrame, std::initializer_list<int32_t> state);

  // --- What the program reads.
  uint32_t TickCount() override;
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void GetKeyboardState(uint8_t state[256]) override;
  bool AsyncKeyDown(int32_t virtualKey) override;
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;
  int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                    std::vector<uint8_t>* data) override;
  int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                     const uint8_t* data, size_t size) override;
  int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                      const StoreMerge& merge) override;
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  // --- Passed on (a replay leaves the player's pointer alone).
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
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  void PostMessage(const Message& message) override;
  void PostQuitMessage(int32_t exitCode) override;
  intptr_t DispatchMessage(const Message& message) override;
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;
  uint32_t KeyToChar(uint32_t virtualKey) override;
  int32_t ShowCursor(bool show) override;
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool GetCursorPos(Point* screenPoint) override;
  int32_t CreateScreenDevice(ScreenDevice** out) override;
  int32_t CreateSoundDevice(SoundDevice** out) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override;
  void DestroyDialog(DialogHandle dialog) override;
  void EndDialog(DialogHandle dialog, int32_t result) override;
  void EnableDialog(DialogHandle dialog, bool enable) override;
  void SetControlChecked(DialogHandle dialog, int32_t id, bool checked) override;
  bool IsControlChecked(DialogHandle dialog, int32_t id) override;
  void SetControlText(DialogHandle dialog, int32_t id, const std::string& text) override;
  std::string GetControlText(DialogHandle dialog, int32_t id) override;
  void EnableControl(DialogHandle dialog, int32_t id, bool enable) override;
  bool IsControlEnabled(DialogHandle dialog, int32_t id) override;
  void AddListItem(DialogHandle dialog, int32_t id, const std::string& text) override;
  void SelectListItem(DialogHandle dialog, int32_t id, int32_t index) override;
  int32_t GetListSelection(DialogHandle dialog, int32_t id) override;
  void RequestClose() override;

  // The window procedure every class is registered with at the backend.
  static intptr_t WindowShim(WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
  static void DialogShim(DialogHandle dialog, uint32_t message, int32_t id, void* context);

 private:
  struct DialogHook {
    ReplayPlatform* self;
    DialogProc proc;
    void* context;
  };

  bool recording() const { return out_ != nullptr; }
  // Recording: one line for read number reads_.
  void Write(Line line);
  // Playing: counts one read and returns its line, or null when the
  // recording has none for it (the read gave what it gave last time).
  // `required`: the recording must have a line for this read.
  const Line* NextRead(std::initializer_list<Kind> kinds, bool required = false);
  void Diverge(const std::string& why);
  void StopDriving();  // the recording no longer drives the run
  void AlignClock(uint32_t ms);
  // One message from the backend with the devices' input dropped; a close
  // request stops the replay and is passed on.
  bool InnerPeek(Message* message);
  Message Rebuild(const Line& line);
  void RecordMessage(const Message& message);
  int32_t Ordinal(WindowHandle window) const;
  WindowHandle HandleOf(int32_t ordinal) const;
  Point FrameOrigin(WindowHandle window);
  WindowProc ProcFor(WindowHandle window) const;
  int32_t PlayModal(DialogHandle dialog, bool box, int32_t fallback);
  void ApplyCommand(DialogHandle dialog, const Line& line);

  std::unique_ptr<Platform> inner_;
  FILE* out_ = nullptr;
  Recording recording_;
  std::string path_;
  size_t next_ = 0;
  bool driving_ = true;   // playing: the recording still answers the reads

  int64_t frame_ = 0;
  int64_t reads_ = 0;
  uint32_t clock_ = 0;
  bool clockKnown_ = false;
  uint8_t keys_[256] = {};
  bool joyCapsPresent_ = false, joyPresent_ = false;
  JoystickCaps joyCaps_;
  JoystickPosition joy_;
  bool joyCapsKnown_ = false, joyKnown_ = false;

  std::deque<Message> held_;  // backend messages that came while the clock was aligned
  std::vector<WindowHandle> windows_;  // in the order they were made; ordinal = index + 1
  std::map<ClassAtom, WindowProc> procs_;
  std::map<WindowHandle, ClassAtom> windowClass_;
  ClassAtom creating_ = 0;
  bool outside_ = false;        // the backend's own loop is running, not the program
  DialogHandle delivering_ = 0;  // playing: the dialog a recorded command goes to
};

// The recorder or player in front of the backend, or null.
ReplayPlatform* Current();
void SetCurrent(ReplayPlatform* platform);

}  // namespace platform::replay
