// The web backend: the game on a page, built with emscripten. The browser
// has no window manager, so the backend keeps the simulated desktop
// (windows, the 8-bit screen, the mixer) and gives it the page's devices: a
// real clock, a WebGL 2 canvas, the keyboard, mouse and gamepad, Web Audio,
// browser storage and HTML dialogs.
//
// With a script (page parameter `script=`) it runs on the desktop's virtual
// clock and takes its input from the script alone, so a scripted run in the
// page gives the same frames and trace as one under --headless; it still
// shows every frame it yields with.
#pragma once

#include <memory>
#include <string>

#include "platform/simulated/desktop.h"
#include "platform/web/browser_store.h"

namespace platform::web {

class WebPlatform final : public simulated::Desktop {
 public:
  WebPlatform(const Options& options, bool scripted);
  ~WebPlatform() override;

  bool Live() const { return live_; }
  bool Confined() const { return confined_; }

  // --- The services where the page differs from the simulated desktop
  uint32_t TickCount() override;
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void PostMessage(const Message& message) override;
  bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) override;
  int32_t ShowCursor(bool show) override;
  bool ClipCursor(const Rect* screenRect) override;
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override;
  void DestroyDialog(DialogHandle dialog) override;

  // --- The simulated screen's pace and output
  int32_t WaitForVerticalBlank() override;
  void FlushPresent() override;

  // --- Page events (page_input.cpp); ignored while a script drives the run
  void PageKey(uint8_t virtualKey, bool down);
  void PageMouseAt(int32_t frameX, int32_t frameY);  // the pointer over the canvas, in frame pixels
  void PageMouseBy(int32_t dx, int32_t dy);          // motion while the pointer is locked
  void PageMouseButton(uint8_t buttonKey, bool down);
  void PageVisible(bool visible);
  void PageLostKeys();  // the page lost the keyboard: every key is up

  // Lets the page run: draws the frame if it changed, hands the new sound
  // over and sleeps `ms` (0: only as long as the browser needs).
  void YieldToPage(uint32_t ms);

 private:
  void Sync();  // the clock to real time (live runs)
  void YieldIfDue();
  void PollGamepad();

  StoreOf store_ = browser_store::BrowserStore();
  bool live_;
  double startMs_;
  double lastYieldMs_;
  bool frameDirty_ = false;
  bool keyDown_[256] = {};
  bool confined_ = false;  // the game confines the cursor: the page locks the pointer
  uint32_t gamepadButtons_ = 0;
};

// The web backend (platform::Init): live, or driven by options.script.
std::unique_ptr<Backend> Create(const Options& options, std::string* error);

// The running web backend, or null.
WebPlatform* Current();

}  // namespace platform::web
