// The SDL backend under a real window manager, which frames the window and
// owns the full-screen state: sdl_smoke runs these with one started on its
// X display (ZT_SDL_WM=1).
#include <X11/Xatom.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_live_fixture.h"

namespace platform::live {
namespace {

class SdlLiveWm : public SdlLiveWindow {
 protected:
  void SetUp() override {
    // Skipped before the base SetUp, so no window is created when no window manager is running.
    if (!std::getenv("ZT_SDL_WM")) GTEST_SKIP() << "runs under a window manager from sdl_smoke";
    SdlLiveWindow::SetUp();
  }
  // Lets the window manager carry out what was asked.
  void Settle() { Pump(600); }

  // Reads the _NET_WM_STATE atom list that the window manager keeps on the window and looks for
  // the full-screen atom. It returns false when the X window cannot be reached or the property is
  // missing.
  bool FullScreenState() {
    Display* d = nullptr;
    Window xw = 0;
    if (!XWindow(&d, &xw)) return false;
    Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    bool found = false;
    // Asks for at most 64 longs of atoms without deleting the property; the data is freed whether
    // or not a match was found.
    if (XGetWindowProperty(d, xw, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      Atom* atoms = reinterpret_cast<Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) found |= atoms[i] == full;
    }
    if (data) XFree(data);
    return found;
  }

  // Moves the pointer by (dx, dy) as a device would (through any barrier),
  // and reads where it ended.
  Point MoveBy(int dx, int dy) {
    // A relative move goes through pointer barriers, where an absolute warp would not. The "--"
    // keeps a negative dx from being read as an option.
    std::string cmd = "xdotool mousemove_relative -- " + std::to_string(dx) + " " +
                      std::to_string(dy);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Pump(100);
    return XPointer();
  }
  void MoveTo(int x, int y) {
    // Absolute move, used to start each push from the centre of the expected area.
    std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Pump(100);
  }
};

TEST_F(SdlLiveWm, FullScreenIsTheWindowManagersStateAndLeavesTheClientWhereItWas) {
  int32_t desktopW = Os().Windows().ScreenWidth(), desktopH = Os().Windows().ScreenHeight();
  Settle();
  // Rect holds left, top, right, bottom: 100 + 640 = 740 and 100 + 480 = 580. Both the server's
  // client area and the backend's outer rectangle must equal it after leaving full screen.
  Rect windowed{100, 100, 740, 580};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Style 0 together with the desktop's size is what puts the window into full screen; the
    // second round checks that the switch works a second time.
    Os().Windows().SetWindowStyle(window, 0);
    Os().Windows().SetWindowPos(window, 0, 0, desktopW, desktopH, kPosShowWindow);
    Settle();
    EXPECT_TRUE(FullScreenState());
    EXPECT_EQ(XClientRect(), (Rect{0, 0, desktopW, desktopH}));

    Os().Windows().SetWindowStyle(window, kStyleCaption);
    Os().Windows().SetWindowPos(window, 100, 100, 640, 480, kPosShowWindow);
    Settle();
    EXPECT_FALSE(FullScreenState());
    EXPECT_EQ(XClientRect(), windowed);
    Rect outer;
    ASSERT_TRUE(Os().Windows().GetWindowRect(window, &outer));
    EXPECT_EQ(outer, windowed);
  }
}

TEST_F(SdlLiveWm, ThePointerIsHeldToTheClipRectangleInEveryMode) {
  int32_t desktopW = Os().Windows().ScreenWidth(), desktopH = Os().Windows().ScreenHeight();
  // The stretched mode's view of 640 x 480 on the monitor, aspect kept.
  int vw = desktopW * 480 <= desktopH * 640 ? desktopW : desktopH * 640 / 480;
  int vh = vw * 480 / 640;
  // For a 1920 x 1080 desktop, 1920 * 480 > 1080 * 640, so vw = 1080 * 640 / 480 = 1440 and vh =
  // 1080, and the view starts at ((1920 - 1440) / 2, 0) = (240, 0).
  Rect view{(desktopW - vw) / 2, (desktopH - vh) / 2, 0, 0};
  view.right = view.left + vw;
  view.bottom = view.top + vh;
  Rect centred{(desktopW - 640) / 2, (desktopH - 480) / 2, (desktopW + 640) / 2,
               (desktopH + 480) / 2};
  enum Mode { kWindow, kFullScreen, kStretched };
  struct Case {
    const char* name;
    Mode mode;
    Rect clip;      // as the game asks, in its screen's coordinates
    Rect expected;  // on the monitor; kWindow: the client area
  };
  const Case cases[] = {
      {"window", kWindow, {100, 100, 740, 580}, {}},
      {"full screen", kFullScreen, centred, centred},
      {"stretched", kStretched, {0, 0, 640, 480}, view},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.mode) {
      case kWindow:
        Os().Windows().SetWindowStyle(window, kStyleCaption);
        Os().Windows().SetWindowPos(window, 100, 100, 640, 480, kPosShowWindow);
        break;
      case kFullScreen:
        Os().Windows().SetWindowStyle(window, 0);
        Os().Windows().SetWindowPos(window, 0, 0, desktopW, desktopH, kPosShowWindow);
        break;
      case kStretched:
        // The 640 x 480 display mode makes the game's clip of (0, 0, 640, 480) map onto the scaled
        // view on the monitor.
        ASSERT_EQ(device->SetDisplayMode(640, 480, 8), S_OK);
        Os().Windows().SetWindowStyle(window, 0);
        Os().Windows().SetWindowPos(window, 0, 0, 640, 480, kPosShowWindow);
        break;
    }
    Settle();
    // In window mode the expected area is the client area that the server reports once the window
    // manager has placed the window.
    Rect want = c.mode == kWindow ? XClientRect() : c.expected;
    ASSERT_EQ(want.Width() > 0, true);
    // The pointer starts inside the area before clipping, so each push begins from within it.
    MoveTo(want.left + want.Width() / 2, want.top + want.Height() / 2);
    ASSERT_TRUE(Os().Input().ClipCursor(&c.clip));
    Pump(100);
    int cx = want.left + want.Width() / 2, cy = want.top + want.Height() / 2;
    struct Push {
      int dx, dy;
      Point end;
    };
    // A push of 3000 pixels goes past any edge. Right and bottom are exclusive, so the pointer
    // stops on the last pixel at right - 1 or bottom - 1.
    const Push pushes[] = {
        {-3000, 0, {want.left, cy}},
        {3000, 0, {want.right - 1, cy}},
        {0, -3000, {cx, want.top}},
        {0, 3000, {cx, want.bottom - 1}},
    };
    for (const Push& p : pushes) {
      MoveTo(cx, cy);
      Point at = MoveBy(p.dx, p.dy);
      EXPECT_EQ(at.x, p.end.x) << "pushed by " << p.dx << "," << p.dy;
      EXPECT_EQ(at.y, p.end.y) << "pushed by " << p.dx << "," << p.dy;
    }
    // Freed, it goes anywhere again.
    ASSERT_TRUE(Os().Input().ClipCursor(nullptr));
    Pump(50);
    MoveTo(cx, cy);
    // With the clip removed, a push to the left reaches the screen's edge at x = 0.
    EXPECT_EQ(MoveBy(-3000, 0).x, 0);
    if (c.mode == kStretched) {
      // Restores the desktop mode, so the next case and the teardown do not run in 640 x 480.
      ASSERT_EQ(device->RestoreDisplayMode(), S_OK);
    }
  }
}

}  // namespace
}  // namespace platform::live
