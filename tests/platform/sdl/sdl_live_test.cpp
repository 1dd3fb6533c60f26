// The SDL backend against a real X display. These run from the sdl_smoke
// test under Xvfb (ZT_SDL_LIVE=1); elsewhere they are skipped, so a
// developer's desktop does not get windows popping up during ctest.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_push_key.h"

// After the program's headers: X's macros would clash with them.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

std::vector<Message> gSeen;
// Dialog tests: a message of their own, handled while a modal dialog runs.
constexpr uint32_t kMsgTestDuringDialog = 0x8001;
std::function<void()> gDuringDialog;

intptr_t RecordingProc(WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  gSeen.push_back({w, msg, wp, lp});
  if (msg == kMsgTestDuringDialog && gDuringDialog) gDuringDialog();
  if (msg == kMsgDestroy) Os().Queue().PostQuitMessage(0);
  return Os().Windows().DefWindowProc(w, msg, wp, lp);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

Picture Capture(const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::string error;
  EXPECT_TRUE(sdl::CaptureWindowPng(path, &error)) << error;
  Picture pic;
  int n = 0;
  uint8_t* data = stbi_load(path.c_str(), &pic.width, &pic.height, &n, 3);
  if (data) {
    pic.rgb.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 3);
    stbi_image_free(data);
  }
  if (!std::getenv("ZT_SDL_KEEP")) std::filesystem::remove(path);
  return pic;
}

// What the X server shows in the current window: what a player sees, which
// need not be what a capture draws.
Picture Shown() {
  Picture pic;
  SDL_Window* w = sdl::LiveWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return pic;
  Display* d = info.info.x11.display;
  XSync(d, False);
  XWindowAttributes a{};
  XGetWindowAttributes(d, info.info.x11.window, &a);
  XImage* image = XGetImage(d, info.info.x11.window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return pic;
  pic.width = a.width;
  pic.height = a.height;
  pic.rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
  auto channel = [](unsigned long p, unsigned long mask) {
    int shift = __builtin_ctzl(mask);
    return static_cast<uint8_t>(((p & mask) >> shift) * 255 / (mask >> shift));
  };
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &pic.rgb[(static_cast<size_t>(y) * a.width + x) * 3];
      out[0] = channel(p, a.visual->red_mask);
      out[1] = channel(p, a.visual->green_mask);
      out[2] = channel(p, a.visual->blue_mask);
    }
  }
  XDestroyImage(image);
  return pic;
}

// Pixels where two pictures differ (all of them when the sizes differ).
int Differences(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

class SdlLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(Init(StartOptions(), &error)) << error;
    started = true;
    gSeen.clear();
    atom = Os().Windows().RegisterWindowClass("StdWnd", &RecordingProc, nullptr);
    ASSERT_NE(atom, 0);
    window = Os().Windows().CreateWindow(0, atom, "live", kStyleCaption, 100, 100, 640, 480);
    ASSERT_NE(window, 0u);
    Os().Windows().ShowWindow(window, kShowShow);
    ASSERT_EQ(Os().Screen().CreateScreenDevice(&device), S_OK);
    ASSERT_EQ(device->CreatePrimarySurface(&primary), S_OK);
    ASSERT_EQ(device->CreateSurface(640, 480, &back), S_OK);
    ASSERT_EQ(device->CreateClipper(&clipper), S_OK);
    clipper->SetWindow(window);
    primary->SetClipper(clipper);
    PaletteEntry entries[256] = {};
    entries[0] = {255, 0, 0, 1};  // slot 10
    entries[1] = {0, 0, 255, 1};  // slot 11
    ASSERT_EQ(device->CreatePalette(entries, &palette), S_OK);
    primary->SetPalette(palette);
    // Left half slot 10, right half slot 11, top-left pixel white.
    uint8_t* bits = nullptr;
    ASSERT_EQ(back->Lock(&bits, nullptr), S_OK);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) bits[y * 640 + x] = x < 320 ? 10 : 11;
    bits[0] = 255;
    back->Unlock();
  }
  // Scale 1: these tests count real pixels as the desktop's own.
  virtual Options StartOptions() {
    Options o;
    o.port.scale = 1;
    return o;
  }
  void TearDown() override {
    if (back) back->Release();
    if (primary) primary->Release();
    if (palette) palette->Release();
    if (clipper) clipper->Release();
    if (device) device->Release();
    if (started) Shutdown();
  }
  void Present() {
    device->WaitForVerticalBlank();
    Point origin;
    Os().Windows().ClientToScreen(window, &origin);
    primary->Blt({origin.x, origin.y, origin.x + 640, origin.y + 480}, back, {0, 0, 640, 480});
    device->Flush();
  }
  // Pumps until a message of this kind is seen (or about two seconds pass).
  bool PumpUntil(uint32_t kind, Message* out) {
    for (int i = 0; i < 2000; ++i) {
      Message m;
      while (Os().Queue().PeekMessage(&m)) {
        Os().Windows().DispatchMessage(m);
        if (m.message == kind) {
          *out = m;
          return true;
        }
      }
    }
    return false;
  }

  bool started = false;
  ClassAtom atom = 0;
  WindowHandle window = 0;
  ScreenDevice* device = nullptr;
  Surface* primary = nullptr;
  Surface* back = nullptr;
  Clipper* clipper = nullptr;
  PaletteObject* palette = nullptr;
};

TEST_F(SdlLiveTest, WindowShowsTheFrameThroughThePalette) {
  EXPECT_EQ(gSeen.front().message, kMsgSize);
  EXPECT_EQ(gSeen.front().lParam, PackPoint(640, 480));
  Rect client;
  ASSERT_TRUE(Os().Windows().GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 480}));
  Present();
  Picture pic = Capture("zt_sdl_windowed.png");
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 480);
  EXPECT_EQ(pic.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.At(1, 0), 0xFF0000u);
  EXPECT_EQ(pic.At(319, 479), 0xFF0000u);
  EXPECT_EQ(pic.At(320, 0), 0x0000FFu);
  EXPECT_EQ(pic.At(639, 479), 0x0000FFu);
}

// Loading the OpenGL driver takes longer than the rest of start-up: on X the
// first frame goes out as an X image before it, and OpenGL is there after.
TEST_F(SdlLiveTest, TheFirstFrameDoesNotWaitForOpenGl) {
  if (std::getenv("ZT_SDL_PRESENT")) GTEST_SKIP() << "every frame asked through OpenGL";
  Present();
  EXPECT_TRUE(sdl::FirstFrameBeforeOpenGl());
  Picture shown = Shown();
  ASSERT_EQ(shown.width, 640);
  EXPECT_EQ(shown.At(1, 0), 0xFF0000u);
  EXPECT_EQ(shown.At(639, 479), 0x0000FFu);
  Picture drawn = Capture("zt_sdl_first_then_gl.png");
  ASSERT_EQ(drawn.width, 640);
  EXPECT_EQ(drawn.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(drawn.At(320, 0), 0x0000FFu);
}

TEST_F(SdlLiveTest, StretchedModeScalesTheScreenToTheMonitor) {
  int32_t desktopW = Os().Windows().ScreenWidth(), desktopH = Os().Windows().ScreenHeight();
  ASSERT_EQ(device->SetDisplayMode(640, 480, 8), S_OK);
  EXPECT_EQ(Os().Windows().ScreenWidth(), 640);
  EXPECT_EQ(Os().Windows().ScreenHeight(), 480);
  Os().Windows().SetWindowStyle(window, 0);
  Os().Windows().SetWindowPos(window, 0, 0, 640, 480, kPosShowWindow);
  // Fill the monitor with the aspect kept; nearest-neighbour keeps the
  // colours pure.
  int vw = desktopW * 480 <= desktopH * 640 ? desktopW : desktopH * 640 / 480;
  int vh = vw * 480 / 640;
  int x0 = (desktopW - vw) / 2, y0 = (desktopH - vh) / 2;
  // As the game does: frames with the messages pumped in between, while the
  // window system carries out the switch (on a busy machine that can take a
  // while; the window shows the new size once it is done).
  Picture pic;
  for (int attempt = 0; attempt < 20; ++attempt) {
    for (int i = 0; i < 10; ++i) {
      Message m;
      while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
      Present();
    }
    pic = Capture("zt_sdl_stretched.png");
    if (pic.width == desktopW && pic.height == desktopH && pic.At(x0 + vw - 2, y0 + vh / 2) != 0)
      break;
  }
  ASSERT_EQ(pic.width, desktopW);
  ASSERT_EQ(pic.height, desktopH);
  EXPECT_EQ(pic.At(x0 + 1, y0 + vh / 2), 0xFF0000u);
  EXPECT_EQ(pic.At(x0 + vw - 2, y0 + vh / 2), 0x0000FFu);
  EXPECT_EQ(pic.At(x0, y0), 0xFFFFFFu);
  if (y0 > 0) {
    EXPECT_EQ(pic.At(desktopW / 2, y0 - 1), 0x000000u);  // bar
  }
  if (x0 > 0) {
    EXPECT_EQ(pic.At(x0 - 1, desktopH / 2), 0x000000u);
  }

  // The pointer put on a screen pixel comes back as that client point.
  ASSERT_TRUE(Os().Input().SetCursorPos(320, 240));
  Message m;
  ASSERT_TRUE(PumpUntil(kMsgMouseMove, &m));
  EXPECT_EQ(LowWord(m.lParam), 320);
  EXPECT_EQ(HighWord(m.lParam), 240);

  ASSERT_EQ(device->RestoreDisplayMode(), S_OK);
  EXPECT_EQ(Os().Windows().ScreenWidth(), desktopW);
}

TEST_F(SdlLiveTest, CloseRequestDestroysTheWindowAndQuits) {
  Present();
  Os().Queue().RequestClose();
  Message m;
  ASSERT_TRUE(PumpUntil(kMsgClose, &m));
  EXPECT_EQ(m.window, window);
  bool sawDestroy = false;
  for (const Message& s : gSeen) sawDestroy |= s.message == kMsgDestroy;
  EXPECT_TRUE(sawDestroy);
  EXPECT_FALSE(Os().Windows().IsWindowVisible(window));
  EXPECT_FALSE(Os().Queue().GetMessage(&m));  // the quit message
  EXPECT_EQ(m.message, kMsgQuit);
  window = 0;
}

// Every repaint, the first one after showing and those after the window
// goes to cover the desktop and back, reaches the window procedure after an
// erase of the background: the game blacks out its client area there, so
// nothing of an earlier place of the frame stays beside it.
TEST_F(SdlLiveTest, RepaintsComeAfterAnEraseOfTheBackground) {
  const int32_t desktopW = Os().Windows().ScreenWidth(), desktopH = Os().Windows().ScreenHeight();
  auto pumpFrames = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Message m;
      while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
      Present();
    }
  };
  pumpFrames(10);
  Os().Windows().SetWindowStyle(window, 0);
  Os().Windows().SetWindowPos(window, 0, 0, desktopW, desktopH, kPosShowWindow);
  pumpFrames(30);
  Os().Windows().SetWindowStyle(window, kStyleCaption | kStyleVisible);
  Os().Windows().SetWindowPos(window, 100, 100, 640, 480, kPosShowWindow);
  pumpFrames(30);

  int paints = 0;
  for (size_t i = 0; i < gSeen.size(); ++i) {
    if (gSeen[i].message != kMsgPaint) continue;
    ++paints;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(gSeen[i - 1].message, kMsgEraseBackground) << "paint " << paints;
    EXPECT_EQ(gSeen[i - 1].window, window);
  }
  EXPECT_GE(paints, 1);
}

using live::PushKey;

// Drains the queue into a list, dispatching as the program would.
std::vector<Message> Drain() {
  std::vector<Message> out;
  Message m;
  for (int i = 0; i < 5; ++i) {
    while (Os().Queue().PeekMessage(&m)) {
      out.push_back(m);
      Os().Windows().DispatchMessage(m);
    }
  }
  return out;
}

// A new window's exposures are drawn again when they come, which a busy
// machine delays: they pass before presents are counted.
void LetExposuresPass() {
  int64_t shown = sdl::PresentedFrameCount();
  for (int quiet = 0; quiet < 4;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain();
    int64_t now = sdl::PresentedFrameCount();
    quiet = now == shown ? quiet + 1 : 0;
    shown = now;
  }
}

std::vector<std::pair<uint32_t, uintptr_t>> KeyMessages(const std::vector<Message>& all) {
  std::vector<std::pair<uint32_t, uintptr_t>> keys;
  for (const Message& m : all) {
    if (m.message >= kMsgKeyDown && m.message <= kMsgSysKeyUp) keys.push_back({m.message, m.wParam});
  }
  return keys;
}

TEST_F(SdlLiveTest, KeysBecomeMessagesAndTheSnapshot) {
  Drain();
  PushKey(SDL_SCANCODE_A, true);
  std::vector<Message> got = Drain();
  uint8_t state[256];
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[65], 0x80);
  PushKey(SDL_SCANCODE_A, false);
  // Alt+Enter: every key while Alt is held is a system key; the window
  // toggles full screen on the release of Enter.
  PushKey(SDL_SCANCODE_RALT, true);
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_RETURN, false);
  std::vector<Message> more = Drain();
  got.insert(got.end(), more.begin(), more.end());
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[18], 0x80);
  EXPECT_EQ(state[13], 0x80);  // tapped since the last look: shown once
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[18], 0x80);
  EXPECT_EQ(state[13], 0);
  PushKey(SDL_SCANCODE_RALT, false);
  // Let go of Alt first: Enter still comes up as a system key.
  PushKey(SDL_SCANCODE_LALT, true);
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_LALT, false);
  PushKey(SDL_SCANCODE_RETURN, false);
  PushKey(SDL_SCANCODE_RETURN, true);  // and a later Enter alone is plain again
  PushKey(SDL_SCANCODE_RETURN, false);
  more = Drain();
  got.insert(got.end(), more.begin(), more.end());
  using K = std::pair<uint32_t, uintptr_t>;
  EXPECT_EQ(KeyMessages(got),
            (std::vector<K>{{kMsgKeyDown, 65}, {kMsgKeyUp, 65}, {kMsgSysKeyDown, 18},
                            {kMsgSysKeyDown, 13}, {kMsgSysKeyUp, 13}, {kMsgSysKeyUp, 18},
                            {kMsgSysKeyDown, 18}, {kMsgSysKeyDown, 13}, {kMsgSysKeyUp, 18},
                            {kMsgSysKeyUp, 13}, {kMsgKeyDown, 13}, {kMsgKeyUp, 13}}));
  Os().Input().GetKeyboardState(state);  // the taps since the last look
  EXPECT_EQ(state[18], 0x80);
  EXPECT_EQ(state[13], 0x80);
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[18], 0);
  EXPECT_EQ(state[13], 0);
}

TEST_F(SdlLiveTest, MouseBecomesClientMessagesAndButtonCodes) {
  Drain();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 20;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 11;
  e.button.y = 21;
  SDL_PushEvent(&e);
  std::vector<Message> got = Drain();
  std::vector<Message> mouse;
  for (const Message& m : got)
    if (m.message >= kMsgMouseMove && m.message <= kMsgLButtonUp) mouse.push_back(m);
  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].message, kMsgMouseMove);
  EXPECT_EQ(mouse[0].lParam, PackPoint(10, 20));
  EXPECT_EQ(mouse[1].message, kMsgLButtonDown);
  EXPECT_EQ(mouse[1].lParam, PackPoint(11, 21));
  uint8_t state[256];
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[1], 0x80);
  Point p;
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{100 + 10, 100 + 20}));
}

// SIGINT and SIGTERM close the program the way closing its window does.
TEST_F(SdlLiveTest, SignalsAskTheWindowToClose) {
  for (int sig : {SIGINT, SIGTERM}) {
    gSeen.clear();
    std::raise(sig);
    Message m;
    ASSERT_TRUE(PumpUntil(kMsgClose, &m)) << sig;
    EXPECT_EQ(m.window, window);
    // The window is gone; a new one for the next signal.
    window = Os().Windows().CreateWindow(0, atom, "live", kStyleCaption, 100, 100, 640, 480);
    ASSERT_NE(window, 0u);
    while (Os().Queue().PeekMessage(&m)) {
    }
  }
}

// N blanks at 60 Hz, or N frames' worth of time when the program waits on
// events instead (the title screens): either way, not sooner.
TEST_F(SdlLiveTest, MaxFramesClosesAfterThatManyFramesOfPlay) {
  // A second start with the bound: the fixture's objects belong to the first.
  TearDown();
  back = primary = nullptr;
  clipper = nullptr;
  palette = nullptr;
  device = nullptr;
  Options options;
  options.maxFrames = 12;
  auto start = std::chrono::steady_clock::now();
  std::string error;
  ASSERT_TRUE(Init(options, &error)) << error;
  atom = Os().Windows().RegisterWindowClass("StdWnd", &RecordingProc, nullptr);
  window = Os().Windows().CreateWindow(0, atom, "live", kStyleCaption, 100, 100, 640, 480);
  ASSERT_EQ(Os().Screen().CreateScreenDevice(&device), S_OK);
  Message m;
  bool closed = false;
  int blanks = 0;
  while (!closed && blanks < 100) {
    while (Os().Queue().PeekMessage(&m)) closed |= m.message == kMsgClose;
    if (!closed) {
      device->WaitForVerticalBlank();
      ++blanks;
    }
  }
  EXPECT_TRUE(closed);
  EXPECT_LE(blanks, 12);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(12 * 1000 / 60));
}

TEST_F(SdlLiveTest, SoundPlaysOnTheDummyDevice) {
  SoundDevice* sound = nullptr;
  ASSERT_EQ(Os().Audio().CreateSoundDevice(&sound), S_OK);
  SoundBufferObject* buffer = nullptr;
  ASSERT_EQ(sound->CreateBuffer(44100, &buffer), S_OK);
  void *a = nullptr, *b = nullptr;
  uint32_t an = 0, bn = 0;
  ASSERT_EQ(buffer->Lock(44000, 1000, &a, &an, &b, &bn), S_OK);
  EXPECT_EQ(an, 100u);
  EXPECT_EQ(bn, 900u);
  EXPECT_NE(b, nullptr);
  ASSERT_EQ(buffer->Unlock(a, an, b, bn), S_OK);
  ASSERT_EQ(buffer->Play(kPlayLooping), S_OK);
  uint32_t play = 0, write = 0;
  for (int i = 0; i < 200 && play == 0; ++i) {
    device->WaitForVerticalBlank();
    buffer->GetCurrentPosition(&play, &write);
  }
  EXPECT_GT(play, 0u);
  EXPECT_EQ(buffer->Stop(), S_OK);
  buffer->Release();
  sound->Release();
}

DialogTemplate TestDialog() {
  DialogTemplate t;
  t.caption = "Preferences test";
  t.width = 200;
  t.height = 120;
  auto add = [&](int32_t id, ControlKind kind, std::string text, int32_t x, int32_t y, int32_t w,
                 int32_t h, uint32_t flags = 0) {
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.flags = flags;
    t.controls.push_back(std::move(c));
  };
  add(-1, ControlKind::CenteredStatic, "Centred text", 50, 5, 100, 8);
  add(-1, ControlKind::GroupBox, "Group", 5, 20, 90, 40);
  add(1, ControlKind::RadioButton, "One", 10, 30, 50, 8, kControlGroupStart);
  add(2, ControlKind::RadioButton, "Two", 10, 42, 50, 8);
  add(3, ControlKind::CheckBox, "Check", 105, 20, 60, 10);
  add(4, ControlKind::ListBox, "", 105, 35, 90, 30, kControlVScroll);
  add(5, ControlKind::DropDownList, "", 5, 70, 90, 20);
  add(6, ControlKind::PushButton, "OK", 150, 100, 45, 15);
  DialogControl icon;
  icon.kind = ControlKind::Icon;
  icon.x = 105;
  icon.y = 75;
  icon.width = 18;
  icon.height = 20;
  icon.icon.width = icon.icon.height = 32;
  icon.icon.rgba.assign(32 * 32 * 4, 255);  // white
  t.controls.push_back(icon);
  return t;
}

DialogHandle gDialog = 0;
void TestDialogProc(DialogHandle d, uint32_t msg, int32_t, void*) {
  if (msg != kDialogInit) return;
  gDialog = d;
  Os().Dialogs().SetControlChecked(d, 1, true);
  Os().Dialogs().SetControlChecked(d, 3, true);
  for (const char* item : {"Mouse", "Keyboard", "Joystick"}) Os().Dialogs().AddListItem(d, 4, item);
  Os().Dialogs().SelectListItem(d, 4, 1);
  Os().Dialogs().AddListItem(d, 5, "First tune");
  Os().Dialogs().SelectListItem(d, 5, 0);
}

TEST_F(SdlLiveTest, ModalDialogIsDrawnOverTheFrameAndEndsWithItsResult) {
  Present();
  Picture under = Capture("zt_sdl_under_dialog.png");
  Picture shown;
  gDuringDialog = [&] {
    shown = Capture("zt_sdl_dialog.png");
    Os().Dialogs().EndDialog(gDialog, 42);
  };
  Os().Queue().PostMessage({window, kMsgTestDuringDialog, 0, 0});
  EXPECT_EQ(Os().Dialogs().RunModalDialog(TestDialog(), window, &TestDialogProc, nullptr), 42);
  gDuringDialog = nullptr;
  ASSERT_EQ(shown.width, 640);
  // 200 x 120 units are 300 x 195 px plus the caption, centred: the frame
  // shows around the dialog and not in its middle.
  int changed = 0, outside = 0;
  for (int y = 0; y < 480; y += 4) {
    for (int x = 0; x < 640; x += 4) {
      bool inside = x >= 175 && x < 465 && y >= 150 && y < 330;
      bool differs = shown.At(x, y) != under.At(x, y);
      if (inside) changed += differs;
      if (x < 160 || x >= 480 || y < 120 || y >= 360) outside += differs;
    }
  }
  EXPECT_GT(changed, 1000);
  EXPECT_EQ(outside, 0);
  // The controls' state came from the procedure and stays readable until the
  // dialog is gone; after that nothing of it is left.
  EXPECT_FALSE(Os().Dialogs().IsControlChecked(gDialog, 3));
}

TEST_F(SdlLiveTest, ListShowsEveryItemItsRectangleHolds) {
  // TestDialog's list, like the Preferences dialog's device list, is 30
  // units high for three items: all three are seen whole, with no scroll bar.
  Present();
  Picture shown;
  gDuringDialog = [&] {
    // A few frames, so that a scroll bar sized from an earlier frame's
    // content would be up by the last one.
    for (int i = 0; i < 3; ++i) shown = Capture("zt_sdl_list.png");
    Os().Dialogs().EndDialog(gDialog, 1);
  };
  Os().Queue().PostMessage({window, kMsgTestDuringDialog, 0, 0});
  EXPECT_EQ(Os().Dialogs().RunModalDialog(TestDialog(), window, &TestDialogProc, nullptr), 1);
  gDuringDialog = nullptr;
  ASSERT_EQ(shown.width, 640);

  // The dialog is 300 px wide and centred, so the list spans x 327.5 to
  // 462.5. Column 457, right of any item text, runs through the list's white
  // inside (and the selected row), and through a scroll bar if one is drawn.
  const int margin = 457;
  int top = -1, bottom = -1;
  for (int y = 0; y < 480; ++y) {
    if (shown.At(margin, y) != 0xFFFFFFu) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  ASSERT_GE(top, 0) << "no white list inside at x " << margin << ": a scroll bar covers it";
  std::set<uint32_t> colours;
  for (int y = top; y <= bottom; ++y) colours.insert(shown.At(margin, y));
  EXPECT_EQ(colours.size(), 2u) << "the list's inside: white and the selected row's colour";

  // Item text: rows with dark pixels. Three bands of them, the last ending
  // above the list's last inside row (a cut-off item would reach it).
  auto ink = [&](int y) {
    for (int x = 330; x < 440; ++x) {
      uint32_t c = shown.At(x, y);
      if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300) return true;
    }
    return false;
  };
  int bands = 0, lowest = -1;
  for (int y = top; y <= bottom; ++y) {
    if (!ink(y)) continue;
    if (y == top || !ink(y - 1)) ++bands;
    lowest = y;
  }
  EXPECT_EQ(bands, 3);
  EXPECT_LT(lowest, bottom) << "the last item is cut off by the list's bottom edge";
}

TEST_F(SdlLiveTest, ClosingWhileADialogRunsEndsItAndThenTheProgram) {
  Present();
  gDuringDialog = [&] {
    Os().Queue().RequestClose();
    // A message box opened now is answered No once the close goes through.
    EXPECT_EQ(Os().Dialogs().MessageBox(window, "Really?", "", kBoxYesNo | kBoxIconQuestion), kAnswerNo);
  };
  Os().Queue().PostMessage({window, kMsgTestDuringDialog, 0, 0});
  EXPECT_EQ(Os().Dialogs().RunModalDialog(TestDialog(), window, &TestDialogProc, nullptr), -1);
  gDuringDialog = nullptr;
  Message m;
  EXPECT_FALSE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.message, kMsgQuit);
  window = 0;
}

// Waiting for input costs nothing: polls that find nothing while no frame
// is being shown sleep until an event comes, and show nothing themselves.
TEST_F(SdlLiveTest, NothingIsPresentedWhileTheTitleWaits) {
  Present();
  Drain();
  int64_t shown = sdl::PresentedFrameCount();
  auto start = std::chrono::steady_clock::now();
  int polls = 0;
  Message m;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
    ++polls;
  }
  EXPECT_EQ(sdl::PresentedFrameCount(), shown);
  // A spinning poll would come round thousands of times.
  EXPECT_LT(polls, 30);
}

TEST_F(SdlLiveTest, ALateFrameSkipsItsPresentButNotItsLogic) {
  Present();
  LetExposuresPass();
  Present();
  int64_t shown = sdl::PresentedFrameCount();
  // The next blank was due 16.7 ms after the first: this frame is late.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto before = std::chrono::steady_clock::now();
  Present();
  auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(sdl::PresentedFrameCount(), shown);
  // Its logic was not held back for a blank it had already missed.
  EXPECT_LT(waited, std::chrono::milliseconds(16));
  // A frame on time is shown again.
  for (int i = 0; i < 4 && sdl::PresentedFrameCount() == shown; ++i) Present();
  EXPECT_GT(sdl::PresentedFrameCount(), shown);
}

// Frames without a dialog reach the window as X images of what changed: the
// window shows each frame whole, after small changes, after the window system
// wiped it, and after a capture drew one through OpenGL.
TEST_F(SdlLiveTest, TheWindowShowsEachFrameWholeWhateverChanged) {
  if (std::getenv("ZT_SDL_PRESENT")) GTEST_SKIP() << "every frame asked through OpenGL";
  ASSERT_TRUE(sdl::PresentsThroughX()) << "Xvfb offers no vsync: frames go as X images";
  auto expected = [&] {
    Picture pic{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    uint8_t* bits = nullptr;
    EXPECT_EQ(back->Lock(&bits, nullptr), S_OK);
    for (size_t i = 0; i < 640 * 480; ++i) {
      uint32_t c = bits[i] == 255 ? 0xFFFFFF : bits[i] == 10 ? 0xFF0000 : bits[i] == 11 ? 0x0000FF : 0;
      pic.rgb[i * 3] = c >> 16;
      pic.rgb[i * 3 + 1] = (c >> 8) & 0xFF;
      pic.rgb[i * 3 + 2] = c & 0xFF;
    }
    back->Unlock();
    return pic;
  };
  auto paint = [&](const Rect& r, uint8_t slot) {
    uint8_t* bits = nullptr;
    ASSERT_EQ(back->Lock(&bits, nullptr), S_OK);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) bits[y * 640 + x] = slot;
    back->Unlock();
  };
  auto settle = [&] {
    for (int i = 0; i < 2; ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  Present();
  settle();
  EXPECT_EQ(Differences(Shown(), expected()), 0);

  // Two small changes far apart, one across the halves' border.
  paint({300, 200, 340, 210}, 255);
  paint({5, 470, 9, 480}, 11);
  Present();
  settle();
  EXPECT_EQ(Differences(Shown(), expected()), 0);

  // Painted over and wiped by the window system: drawn again whole.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl::LiveWindow(), &info));
  Display* d = info.info.x11.display;
  GC gc = XCreateGC(d, info.info.x11.window, 0, nullptr);
  XSetForeground(d, gc, 0x00FF00);
  XFillRectangle(d, info.info.x11.window, gc, 0, 0, 640, 480);
  XFreeGC(d, gc);
  XClearArea(d, info.info.x11.window, 0, 0, 0, 0, True);
  XFlush(d);
  settle();
  EXPECT_EQ(Differences(Shown(), expected()), 0);

  // A capture draws through OpenGL; the frames after it go whole again.
  EXPECT_EQ(Differences(Capture("zt_sdl_x_images.png"), expected()), 0);
  paint({600, 0, 640, 2}, 10);
  Present();
  settle();
  EXPECT_EQ(Differences(Shown(), expected()), 0);
}

// An exposure is drawn once: by the program's paint when that shows a
// frame, else by the backend itself.
TEST_F(SdlLiveTest, AnExposureIsPresentedOnce) {
  Present();
  LetExposuresPass();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl::LiveWindow(), &info));
  for (bool paintPresents : {true, false}) {
    int64_t before = sdl::PresentedFrameCount();
    XClearArea(info.info.x11.display, info.info.x11.window, 0, 0, 0, 0, True);
    XFlush(info.info.x11.display);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    Message m;
    while (std::chrono::steady_clock::now() < until) {
      if (!Os().Queue().PeekMessage(&m)) continue;
      if (m.message == kMsgPaint && paintPresents) Present();
      Os().Windows().DispatchMessage(m);
    }
    EXPECT_EQ(sdl::PresentedFrameCount() - before, 1) << "paint presents: " << paintPresents;
  }
}

// At the automatic scale on the 1280 x 1024 display of the smoke run (2),
// the game sees a 640 x 512 desktop; its full screen shows the frame at
// twice its size, centred, and the pointer maps back to desktop pixels.
class SdlLiveScaledTest : public SdlLiveTest {
 protected:
  Options StartOptions() override { return Options{}; }
};

TEST_F(SdlLiveScaledTest, FullScreenShowsTheFrameAtTwiceItsSizeCentred) {
  ASSERT_EQ(Os().Windows().ScreenWidth(), 640);
  ASSERT_EQ(Os().Windows().ScreenHeight(), 512);
  Os().Windows().SetWindowStyle(window, 0);
  Os().Windows().SetWindowPos(window, 0, 0, 640, 512, kPosShowWindow);
  auto presentCentred = [&] {
    device->WaitForVerticalBlank();
    primary->Blt({0, 16, 640, 496}, back, {0, 0, 640, 480});
    device->Flush();
  };
  Picture pic;
  for (int attempt = 0; attempt < 20; ++attempt) {
    for (int i = 0; i < 10; ++i) {
      Message m;
      while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
      presentCentred();
    }
    pic = Capture("zt_sdl_scaled.png");
    if (pic.width == 1280 && pic.height == 1024 && pic.At(1279, 991) != 0) break;
  }
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 1024);
  // The window shows the same once frames go out as X images again.
  presentCentred();
  Drain();
  EXPECT_EQ(Differences(Shown(), pic), 0);
  // Virtual (0, 16) is real (0, 32): the white pixel is a 2 x 2 square.
  for (auto [x, y] : {std::pair{0, 32}, std::pair{1, 33}}) EXPECT_EQ(pic.At(x, y), 0xFFFFFFu);
  EXPECT_EQ(pic.At(2, 32), 0xFF0000u);
  EXPECT_EQ(pic.At(639, 991), 0xFF0000u);
  EXPECT_EQ(pic.At(640, 32), 0x0000FFu);
  EXPECT_EQ(pic.At(1279, 991), 0x0000FFu);
  EXPECT_EQ(pic.At(640, 31), 0x000000u);   // bar above
  EXPECT_EQ(pic.At(640, 992), 0x000000u);  // and below

  Drain();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 201;
  e.motion.y = 101;
  SDL_PushEvent(&e);
  std::vector<Message> got = Drain();
  Message last{};
  for (const Message& m : got)
    if (m.message == kMsgMouseMove) last = m;
  EXPECT_EQ(last.lParam, PackPoint(100, 50));
  Point p;
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{100, 50}));
}

}  // namespace
}  // namespace platform
