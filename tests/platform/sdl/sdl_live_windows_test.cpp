// The SDL backend's window operations against a real X server: what the
// program asks of its one window, and what the server then shows. These run
// from sdl_smoke under Xvfb (ZT_SDL_LIVE=1).
#include "sdl_live_fixture.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace platform::live {
namespace {

// Every message RecordingProc received, in order. It is a global because a window procedure is a
// plain function with no context pointer, and it is cleared by SetUp and by RecordedWindow so a
// test sees only its own window's messages.
std::vector<Message> gHandled;

// Records first and then hands the message to ClosingProc, so a recorded window answers each
// message the same way the fixture's own window does.
intptr_t RecordingProc(WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  gHandled.push_back({w, msg, wp, lp});
  return ClosingProc(w, msg, wp, lp);
}

class SdlLiveWindowOps : public SdlLiveWindow {
 protected:
  void SetUp() override {
    // Cleared before the fixture's SetUp runs, so messages left over from an earlier test never
    // count here.
    gHandled.clear();
    SdlLiveWindow::SetUp();
  }

  // The server's answer, once it has seen every request so far.
  int XMapState() {
    Display* d = nullptr;
    Window xw = 0;
    if (!XWindow(&d, &xw)) return -1;
    // XSync waits until the server has handled every request the backend sent, so the map state
    // read next is current. Without it, a hide or show could still be in flight.
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, xw, &a);
    return a.map_state;
  }
  std::string XTitle() {
    Display* d = nullptr;
    Window xw = 0;
    // "?" stands for a window that cannot be reached, which keeps it apart from the empty string
    // that an unset name yields.
    if (!XWindow(&d, &xw)) return "?";
    XSync(d, False);
    XTextProperty text{};
    std::string title;
    if (XGetWMName(d, xw, &text) && text.value) {
      // The property value is taken by its item count instead of as a C string, and it is freed
      // with XFree because Xlib allocated it.
      title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
      XFree(text.value);
    }
    return title;
  }
  // Messages waiting for `w`, taken off the queue without dispatching them.
  std::vector<uint32_t> Queued(WindowHandle w) {
    // Drains the whole queue: messages for other windows are read and dropped as well.
    // HidingAndShowing relies on this to start its second half with an empty queue.
    std::vector<uint32_t> codes;
    Message m;
    while (Os().Queue().PeekMessage(&m))
      if (m.window == w) codes.push_back(m.message);
    return codes;
  }
  bool Handled(uint32_t code) {
    for (const Message& m : gHandled)
      if (m.message == code) return true;
    return false;
  }
  // Replaces the fixture's window with one of RecordingProc's class.
  WindowHandle RecordedWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The old window goes first because the backend holds only one window at a time; a second
    // CreateWindow returns 0.
    Os().Windows().DestroyWindow(window);
    // Cleared so the fixture no longer holds the destroyed handle. Tests that keep the new window
    // assign it back to `window` when they end.
    window = 0;
    Message m;
    while (Os().Queue().PeekMessage(&m)) {
    }  // the quit the old window's going asked for
    ClassAtom recorded = Os().Windows().RegisterWindowClass("Recorded", &RecordingProc, nullptr);
    EXPECT_NE(recorded, 0u);
    // Cleared after registering and before creating, so the first recorded messages are the ones
    // creation sends, such as the kMsgSize that PlacingAndSizing checks.
    gHandled.clear();
    return Os().Windows().CreateWindow(0, recorded, "recorded", kStyleCaption, x, y, w, h);
  }
};

TEST_F(SdlLiveWindowOps, OperationsOnAWindowThatIsNotThereFail) {
  // A handle other than the live window's, so every call below must fail or return its empty
  // value.
  const WindowHandle gone = window + 1000;
  Rect r{};
  Point p{};
  const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
      {"show", [&] { return Os().Windows().ShowWindow(gone, kShowShow); }},
      {"style", [&] { return Os().Windows().SetWindowStyle(gone, kStyleCaption); }},
      {"place", [&] { return Os().Windows().SetWindowPos(gone, 0, 0, 10, 10, 0); }},
      {"outer rectangle", [&] { return Os().Windows().GetWindowRect(gone, &r); }},
      {"client rectangle", [&] { return Os().Windows().GetClientRect(gone, &r); }},
      {"client to screen", [&] { return Os().Windows().ClientToScreen(gone, &p); }},
      {"title", [&] { return Os().Windows().SetWindowTitle(gone, "x"); }},
      {"activate", [&] { return Os().Windows().ActivateWindow(gone); }},
      {"destroy", [&] { return Os().Windows().DestroyWindow(gone); }},
  };
  // Each case reports its own name on failure, so a single run shows every operation that wrongly
  // succeeded.
  for (const auto& [name, call] : cases) EXPECT_FALSE(call()) << name;
  EXPECT_FALSE(Os().Windows().IsWindowVisible(gone));
  EXPECT_EQ(Os().Windows().GetWindowStyle(gone), 0u);
  EXPECT_EQ(Os().Windows().GetWindowTitle(gone), "");
  EXPECT_EQ(Os().Windows().GetWindowData(gone), nullptr);
  EXPECT_EQ(Os().Windows().GetWindowTitle(window), "live") << "the real window is untouched";
}

TEST_F(SdlLiveWindowOps, ThereIsOneWindowAndItNeedsARegisteredClass) {
  EXPECT_EQ(Os().Windows().CreateWindow(0, atom, "second", kStyleCaption, 0, 0, 320, 200), 0u);
  // An empty class name is refused with atom 0.
  EXPECT_EQ(Os().Windows().RegisterWindowClass("", &ClosingProc, nullptr), 0u);
  // Unregistering is refused while the class's window exists; after DestroyWindow the same call
  // succeeds.
  EXPECT_FALSE(Os().Windows().UnregisterWindowClass(atom)) << "a class in use stays";
  ASSERT_TRUE(Os().Windows().DestroyWindow(window));
  window = 0;
  // An atom that was never registered: creation fails even though no window exists now.
  EXPECT_EQ(Os().Windows().CreateWindow(0, static_cast<ClassAtom>(atom + 77), "x", 0, 0, 0, 10, 10), 0u);
  EXPECT_TRUE(Os().Windows().UnregisterWindowClass(atom));
  EXPECT_EQ(Os().Windows().CreateWindow(0, atom, "x", 0, 0, 0, 10, 10), 0u) << "its class is gone";
}

TEST_F(SdlLiveWindowOps, TitleAndDataReachTheServerAndComeBack) {
  ASSERT_TRUE(Os().Windows().SetWindowTitle(window, "Zentrova - paused"));
  EXPECT_EQ(Os().Windows().GetWindowTitle(window), "Zentrova - paused");
  EXPECT_EQ(XTitle(), "Zentrova - paused");
  // A null title is accepted and reads back as "".
  ASSERT_TRUE(Os().Windows().SetWindowTitle(window, nullptr));
  EXPECT_EQ(Os().Windows().GetWindowTitle(window), "");

  int payload = 7;
  // GetWindowData returns the same pointer that was stored.
  Os().Windows().SetWindowData(window, &payload);
  EXPECT_EQ(Os().Windows().GetWindowData(window), &payload);
}

TEST_F(SdlLiveWindowOps, HidingAndShowingFollowTheServerAndAskForAPaint) {
  Pump(100);
  ASSERT_EQ(XMapState(), IsViewable);
  // ShowWindow returns the earlier visibility: true when hiding a window that was shown, false
  // when showing a hidden one.
  EXPECT_TRUE(Os().Windows().ShowWindow(window, kShowHide)) << "it was visible";
  EXPECT_FALSE(Os().Windows().IsWindowVisible(window));
  EXPECT_EQ(Os().Windows().GetWindowStyle(window) & kStyleVisible, 0u);
  EXPECT_EQ(XMapState(), IsUnmapped);
  // Drops whatever hiding queued, so the search below finds only the kMsgPaint that showing asks
  // for.
  Queued(window);

  EXPECT_FALSE(Os().Windows().ShowWindow(window, kShowShow)) << "it was hidden";
  EXPECT_TRUE(Os().Windows().IsWindowVisible(window));
  EXPECT_NE(Os().Windows().GetWindowStyle(window) & kStyleVisible, 0u);
  EXPECT_EQ(XMapState(), IsViewable);
  const std::vector<uint32_t> queued = Queued(window);
  EXPECT_NE(std::find(queued.begin(), queued.end(), uint32_t{kMsgPaint}), queued.end());
}

TEST_F(SdlLiveWindowOps, StyleKeepsWhatTheProgramSetAndShowsOnTheVisibleBit) {
  ASSERT_TRUE(Os().Windows().ShowWindow(window, kShowHide));
  // kStyleMaximize is passed in, yet GetWindowStyle reports only caption and system menu.
  ASSERT_TRUE(Os().Windows().SetWindowStyle(window, kStyleCaption | kStyleSysMenu | kStyleMaximize));
  EXPECT_EQ(Os().Windows().GetWindowStyle(window), kStyleCaption | kStyleSysMenu)
      << "the maximized bit is reported, never taken";
  EXPECT_FALSE(Os().Windows().IsWindowVisible(window));
  // Setting kStyleVisible through the style maps the window on the server, just as ShowWindow
  // does.
  ASSERT_TRUE(Os().Windows().SetWindowStyle(window, kStyleCaption | kStyleVisible));
  EXPECT_TRUE(Os().Windows().IsWindowVisible(window));
  EXPECT_EQ(XMapState(), IsViewable);
}

TEST_F(SdlLiveWindowOps, PlacingAndSizingMoveTheClientAreaAndTellTheWindow) {
  const WindowHandle w = RecordedWindow(100, 100, 640, 480);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(Handled(kMsgSize)) << "creation tells the window its size";
  Os().Windows().ShowWindow(w, kShowShow);
  Pump(200);
  // Cleared after creation, showing and pumping, so only messages from the SetWindowPos below get
  // recorded.
  gHandled.clear();

  ASSERT_TRUE(Os().Windows().SetWindowPos(w, 40, 60, 320, 240, 0));
  Pump(300);
  Rect outer{}, client{};
  ASSERT_TRUE(Os().Windows().GetWindowRect(w, &outer));
  ASSERT_TRUE(Os().Windows().GetClientRect(w, &client));
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 60);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  Point p{5, 7};
  ASSERT_TRUE(Os().Windows().ClientToScreen(w, &p));
  // The client point (5, 7) lands at (40 + 5, 60 + 7) = (45, 67), so the client origin sits at the
  // outer corner that was asked for.
  EXPECT_EQ(p.x, 45);
  EXPECT_EQ(p.y, 67);
  ASSERT_TRUE(Handled(kMsgSize));
  const Message& sized = *std::find_if(gHandled.begin(), gHandled.end(),
                                       [](const Message& m) { return m.message == kMsgSize; });
  // Width goes in the low 16 bits and height in the high: 320 | (240 << 16) = 320 + 15728640 =
  // 15728960.
  EXPECT_EQ(sized.lParam, static_cast<intptr_t>(320 | (240 << 16)));
  const Rect server = XClientRect();
  EXPECT_EQ(server.Width(), 320);
  EXPECT_EQ(server.Height(), 240);

  gHandled.clear();
  ASSERT_TRUE(Os().Windows().SetWindowPos(w, 50, 70, 320, 240, 0));
  // No pump in between: the same position with the same 320 x 240 size must send no kMsgSize.
  EXPECT_FALSE(Handled(kMsgSize)) << "a move alone is no new size";
  window = w;
}

TEST_F(SdlLiveWindowOps, AWindowLeftToTheWindowLayerIsCentredOnTheScreen) {
  const WindowHandle w = RecordedWindow(kDefaultPosition, kDefaultPosition, 640, 480);
  ASSERT_NE(w, 0u);
  Rect outer{};
  ASSERT_TRUE(Os().Windows().GetWindowRect(w, &outer));
  // Centred on the outer rectangle: a 1024 x 768 screen gives left (1024 - 640) / 2 = 192 and top
  // (768 - 480) / 2 = 144.
  EXPECT_EQ(outer.left, (Os().Windows().ScreenWidth() - 640) / 2);
  EXPECT_EQ(outer.top, (Os().Windows().ScreenHeight() - 480) / 2);
  EXPECT_EQ(outer.Width(), 640);
  window = w;
}

TEST_F(SdlLiveWindowOps, DestroyingTellsTheWindowAndDropsWhatWasQueuedForIt) {
  const WindowHandle w = RecordedWindow(100, 100, 640, 480);
  ASSERT_NE(w, 0u);
  Os().Windows().ShowWindow(w, kShowShow);
  // Two messages queued for the window before it goes; the loop below requires that both are
  // dropped.
  Os().Queue().PostMessage({w, kMsgPaint, 0, 0});
  Os().Queue().PostMessage({w, kMsgSize, 0, 0});
  ASSERT_TRUE(Os().Windows().DestroyWindow(w));
  EXPECT_TRUE(Handled(kMsgDestroy));
  EXPECT_FALSE(Os().Windows().IsWindowVisible(w));
  Message m;
  bool quit = false;
  while (Os().Queue().PeekMessage(&m)) {
    EXPECT_NE(m.window, w) << "message " << m.message << " outlived its window";
    quit = quit || m.message == kMsgQuit;
  }
  EXPECT_TRUE(quit) << "the window's procedure asked to quit when it went";
  // The server too must no longer map the window.
  EXPECT_EQ(XMapState(), IsUnmapped);
}

}  // namespace
}  // namespace platform::live
