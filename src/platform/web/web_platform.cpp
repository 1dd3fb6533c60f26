#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/port/port_options.h"
#include "platform/port/file_store.h"
#include "platform/web/audio_out.h"
#include "platform/web/browser_store.h"
#include "platform/web/html_dialogs.h"
#include "platform/web/page_input.h"
#include "platform/web/page_settings.h"
#include "platform/web/presenter.h"

namespace platform::web {

namespace {
WebPlatform* gCurrent = nullptr;

// A loop of polls gives the page its events at least this often.
constexpr double kPollYieldMs = 8;
// A scripted run, far faster than real time, shows a frame this often.
constexpr double kScriptedYieldMs = 15;
}  // namespace

WebPlatform* Current() { return gCurrent; }

WebPlatform::WebPlatform(const Options& options, bool scripted)
    : Desktop(options, scripted && options.maxFrames < 0),
      live_(!scripted),
      startMs_(emscripten_get_now()),
      lastYieldMs_(startMs_) {
  services_.store = &store_;
  // Changes a program makes to a dialog while it waits in a loop of its own
  // (the key capture) show on the page at once.
  if (live_) DialogState().OnChange([this](DialogHandle dialog) { html_dialogs::Refresh(*this, dialog); });
}

WebPlatform::~WebPlatform() {
  if (frameDirty_) presenter::Draw(FrameValues(), *this);
  // For the benchmark: how many frames the run had and how long it took.
  EM_ASM({ console.log("frames " + $0); console.log("run " + $1.toFixed(1) + " ms"); },
         static_cast<double>(frames_), emscripten_get_now() - startMs_);
  page_input::Uninstall();
  if (gCurrent == this) gCurrent = nullptr;
}

// --- Clock and waits ---------------------------------------------------------------

void WebPlatform::Sync() {
  if (!live_) return;
  double elapsed = emscripten_get_now() - startMs_;
  AdvanceTo(static_cast<uint32_t>(elapsed));
}

uint32_t WebPlatform::TickCount() {
  Sync();
  return now_;
}

void WebPlatform::YieldToPage(uint32_t ms) {
  if (frameDirty_) {
    presenter::Draw(FrameValues(), *this);
    frameDirty_ = false;
  }
  if (live_) {
    std::vector<uint8_t> samples;
    TakeNewMix(&samples);
    audio::Play(samples);
  }
  emscripten_sleep(ms);
  lastYieldMs_ = emscripten_get_now();
  if (live_) PollGamepad();
  Sync();
}

void WebPlatform::YieldIfDue() {
  double limit = live_ ? kPollYieldMs : kScriptedYieldMs;
  if (emscripten_get_now() - lastYieldMs_ >= limit) YieldToPage(0);
}

bool WebPlatform::PeekMessage(Message* message) {
  if (!live_) {
    bool got = Desktop::PeekMessage(message);
    if (!got) YieldIfDue();
    return got;
  }
  Sync();
  if (PopQueued(message)) return true;
  YieldIfDue();
  return PopQueued(message);
}

bool WebPlatform::GetMessage(Message* message) {
  if (!live_) return Desktop::GetMessage(message);
  for (;;) {
    Sync();
    if (PopQueued(message)) return message->message != kMsgQuit;
    // Nothing to do until the page has an event: a short sleep costs the
    // browser next to nothing and answers a key within a frame.
    YieldToPage(10);
  }
}

int32_t WebPlatform::WaitForVerticalBlank() {
  if (!live_) {
    int32_t status = Desktop::WaitForVerticalBlank();
    YieldIfDue();
    return status;
  }
  if (CopiesPending()) FlushPresent();
  // Frame n begins at n * 1000 / 60 ms of the page's clock; a late frame
  // starts at once rather than waiting for the one after.
  double now = emscripten_get_now() - startMs_;
  double next = std::floor(now * 60.0 / 1000.0 + 1.0) * 1000.0 / 60.0;
  YieldToPage(static_cast<uint32_t>(std::lround(std::max(0.0, next - now))));
  ++frames_;
  return S_OK;
}

void WebPlatform::FlushPresent() {
  Desktop::FlushPresent();
  frameDirty_ = true;
}

// --- Page input --------------------------------------------------------------------

void WebPlatform::PageKey(uint8_t vk, bool down) {
  if (!live_ || vk == 0 || keyDown_[vk] == down) return;
  keyDown_[vk] = down;
  Sync();
  KeyEvent(vk, down);
}

void WebPlatform::PageLostKeys() {
  for (int vk = 1; vk < 256; ++vk)
    if (keyDown_[vk]) PageKey(static_cast<uint8_t>(vk), false);
}

void WebPlatform::PageMouseAt(int32_t x, int32_t y) {
  if (!live_) return;
  // The canvas shows the frame, not the window: in full screen the game's
  // window covers the whole desktop and the frame sits in its middle.
  Point frame = FrameOrigin();
  Point client{0, 0};
  ClientToScreen(MainWindow(), &client);
  Sync();
  MouseMoveClient(frame.x + x - client.x, frame.y + y - client.y);
}

void WebPlatform::PageMouseBy(int32_t dx, int32_t dy) {
  if (!live_ || (dx == 0 && dy == 0)) return;
  Point cursor;
  GetCursorPos(&cursor);
  Point origin;
  ClientToScreen(MainWindow(), &origin);
  Sync();
  MouseMoveClient(cursor.x - origin.x + dx, cursor.y - origin.y + dy);
}

void WebPlatform::PageMouseButton(uint8_t buttonKey, bool down) {
  if (!live_ || buttonKey == 0) return;
  Sync();
  MouseButtonEvent(buttonKey, down);
}

void WebPlatform::PageVisible(bool visible) {
  if (!live_) return;
  if (!visible) PageLostKeys();
  Sync();
  SetAppActive(visible);
}

void WebPlatform::PostMessage(const Message& message) {
  // The game takes one message per frame, and a browser reports motion far
  // more often: only the pointer's latest place counts, as on the desktop.
  if (live_ && message.message == kMsgMouseMove && !queue_.empty() &&
      queue_.back().message == kMsgMouseMove && queue_.back().window == message.window) {
    queue_.back() = message;
    return;
  }
  Desktop::PostMessage(message);
}

bool WebPlatform::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                               int32_t height, uint32_t flags) {
  if (!Desktop::SetWindowPos(window, x, y, width, height, flags)) return false;
  // No window manager repaints a moved window here: without a paint the
  // canvas would go on showing, and the mouse aiming at, the frame's old
  // place until the game next draws (the title never does by itself).
  if (live_ && std::none_of(queue_.begin(), queue_.end(), [&](const Message& m) {
        return m.message == kMsgPaint && m.window == window;
      }))
    Desktop::PostMessage(Message{window, kMsgPaint, 0, 0});
  return true;
}

// --- Cursor and gamepad -----------------------------------------------------------------

int32_t WebPlatform::ShowCursor(bool show) {
  int32_t counter = Desktop::ShowCursor(show);
  if (live_) page_input::ShowPointer(counter >= 0);
  return counter;
}

bool WebPlatform::ClipCursor(const Rect* screenRect) {
  bool ok = Desktop::ClipCursor(screenRect);
  // Confinement is the page's pointer lock: the pointer cannot leave the
  // canvas while the game holds it, and moves by the mouse's motion.
  if (live_ && ok) {
    confined_ = screenRect != nullptr;
    page_input::LockPointer(confined_);
  }
  return ok;
}

void WebPlatform::PollGamepad() {
  page_input::Gamepad pad;
  if (!page_input::ReadGamepad(&pad)) {
    if (gamepadButtons_ & page_input::kStartButton) PageKey(27, false);
    gamepadButtons_ = 0;
    JoyPlug(false);
    return;
  }
  JoyPlug(true);
  JoyX(pad.x);
  for (int b = 0; b < 32; ++b) {
    uint32_t bit = 1u << b;
    if ((pad.buttons ^ gamepadButtons_) & bit) {
      // Start is the pause key, as on a desktop gamepad; the rest fire.
      if (bit == page_input::kStartButton)
        PageKey(27, (pad.buttons & bit) != 0);
      else
        JoyButton(b, (pad.buttons & bit) != 0);
    }
  }
  gamepadButtons_ = pad.buttons;
}

bool WebPlatform::JoystickGetCaps(JoystickCaps* caps) {
  if (live_) PollGamepad();
  return Desktop::JoystickGetCaps(caps);
}

bool WebPlatform::JoystickGetPosition(JoystickPosition* position) {
  if (live_) PollGamepad();
  return Desktop::JoystickGetPosition(position);
}

// --- Dialogs ---------------------------------------------------------------------------

int32_t WebPlatform::RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                    DialogProc proc, void* context) {
  if (!live_) return Desktop::RunModalDialog(dialog, owner, proc, context);
  return html_dialogs::RunModal(*this, dialog, owner, proc, context);
}

int32_t WebPlatform::MessageBox(WindowHandle owner, const std::string& text,
                                const std::string& caption, uint32_t type) {
  if (!live_) return Desktop::MessageBox(owner, text, caption, type);
  PageLostKeys();
  return html_dialogs::Box(*this, text, caption, type);
}

DialogHandle WebPlatform::CreateModelessDialog(const DialogTemplate& dialog,
                                               DialogHandle owner) {
  DialogHandle h = Desktop::CreateModelessDialog(dialog, owner);
  if (live_ && h) html_dialogs::Show(*this, h);
  return h;
}

void WebPlatform::DestroyDialog(DialogHandle dialog) {
  if (live_) html_dialogs::Hide(dialog);
  Desktop::DestroyDialog(dialog);
}

// --- Start -----------------------------------------------------------------------------

std::unique_ptr<Backend> Create(const Options& given, std::string* error) {
  bool scripted = given.script != nullptr;
  // The page's volumes are the options file's: the shared mixer applies them
  // per voice, so music and effects keep their own levels.
  Options options = given;
  if (!scripted) {
    options.port.effectsVolume = Settings().effectsVolume;
    options.port.musicVolume = Settings().musicVolume;
    SetCurrentPortOptions(options.port);
  }
  auto backend = std::make_unique<WebPlatform>(options, scripted);
  WebPlatform* raw = backend.get();
  if (!presenter::Init(error)) return nullptr;
  gCurrent = raw;
  if (raw->Live()) {
    page_input::Install(raw);
    audio::Init();
  } else {
    raw->SetScript(*options.script);
    // Nothing plays a scripted run's sound: keeping it would only grow.
    raw->KeepMix(false);
  }
  return backend;
}

}  // namespace platform::web
