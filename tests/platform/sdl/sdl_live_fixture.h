// A started SDL backend with one captioned window at (100, 100), for the live
// tests that run from sdl_smoke under Xvfb (ZT_SDL_LIVE=1), and the X
// server's own view of that window.
#pragma once

// gtest and the backend's interface come before X, whose macros (None,
// Status) would clash with them.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace platform::live {

using Clock = std::chrono::steady_clock;

inline intptr_t ClosingProc(WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  if (msg == kMsgDestroy) Os().Queue().PostQuitMessage(0);
  return Os().Windows().DefWindowProc(w, msg, wp, lp);
}

class SdlLiveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Start(LiveOptions());
  }
  void TearDown() override { Stop(); }

  // Real pixels count as desktop pixels in these tests: scale 1, whatever
  // the display's size would pick.
  static Options LiveOptions() {
    Options o;
    o.port.scale = 1;
    return o;
  }

  void Start(const Options& options) {
    started = Clock::now();
    std::string error;
    ASSERT_TRUE(Init(options, &error)) << error;
    running = true;
    atom = Os().Windows().RegisterWindowClass("StdWnd", &ClosingProc, nullptr);
    ASSERT_NE(atom, 0u);
    window = Os().Windows().CreateWindow(0, atom, "live", kStyleCaption, 100, 100, 640, 480);
    ASSERT_NE(window, 0u);
    Os().Windows().ShowWindow(window, kShowShow);
    ASSERT_EQ(Os().Screen().CreateScreenDevice(&device), S_OK);
  }
  void Stop() {
    if (device) device->Release();
    device = nullptr;
    if (running) Shutdown();
    running = false;
  }
  // Handles messages for a while, as the game's loop does.
  void Pump(int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    Message m;
    while (Clock::now() < until) {
      if (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
    }
  }

  // The X server's view: the window SDL shows.
  bool XWindow(Display** display, Window* xwindow) {
    SDL_Window* w = sdl::LiveWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
  }
  // The client area's rectangle on the screen.
  Rect XClientRect() {
    Display* d = nullptr;
    Window xw = 0, child = 0;
    if (!XWindow(&d, &xw)) return {};
    int x = 0, y = 0;
    XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XWindowAttributes a{};
    XGetWindowAttributes(d, xw, &a);
    return {x, y, x + a.width, y + a.height};
  }
  Point XPointer() {
    Display* d = nullptr;
    Window xw = 0, root = 0, child = 0;
    Point p{-1, -1};
    if (!XWindow(&d, &xw)) return p;
    int wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &p.x, &p.y, &wx, &wy, &mask);
    return p;
  }

  Clock::time_point started;
  bool running = false;
  ClassAtom atom = 0;
  WindowHandle window = 0;
  ScreenDevice* device = nullptr;
};

}  // namespace platform::live
