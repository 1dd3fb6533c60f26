// The simulated desktop's windows: frames, client areas, sizing, activation.
#include "platform/headless/headless_fixture.h"

namespace hl = platform::headless;
using namespace testing_headless;
using platform::Message;

namespace {

// Adds no members of its own; every test below runs on the headless fixture it inherits.
class WindowTest : public HeadlessTest {};

// Growing a 640x480 client rectangle at (100,100) to its outer size for a style, then creating a
// window of exactly that outer size, must give back the same client rectangle and screen position
// for every style, framed or not.
TEST_F(WindowTest, ClientAreaFollowsTheFrameOfEachStyle) {
  struct Case {
    const char* name;
    uint32_t style, exStyle;
  };
  const Case cases[] = {
      {"framed", kFramed, platform::kExStyleAppWindow | platform::kExStyleContextHelp},
      {"tool frame", platform::kStyleCaption | platform::kStyleSysMenu,
       platform::kExStyleToolWindow | platform::kExStyleTopmost},
      {"plain", 0, 0},
      {"framed without caption", platform::kStyleSysMenu | platform::kStyleMinimizeBox, 0},
  };
  for (const Case& c : cases) {
    // Width 740 - 100 = 640 and height 580 - 100 = 480. AdjustWindowRect widens the rectangle in
    // place to the outer frame, so the window is created at the frame's corner and size.
    Rect r{100, 100, 740, 580};
    ASSERT_TRUE(Os().Windows().AdjustWindowRect(&r, c.style, c.exStyle));
    platform::WindowHandle w =
        Os().Windows().CreateWindow(c.exStyle, atom_, c.name, c.style, r.left, r.top, r.Width(), r.Height());
    ASSERT_NE(w, 0u) << c.name;
    Rect client;
    ASSERT_TRUE(Os().Windows().GetClientRect(w, &client));
    // Client rectangles are relative to the client origin, so left and top are always 0 and only
    // the size shows whether the frame was subtracted exactly.
    EXPECT_EQ(client, (Rect{0, 0, 640, 480})) << c.name;
    Point origin{0, 0};
    Os().Windows().ClientToScreen(w, &origin);
    // Mapping the client origin to the screen must land on the corner the loop started from,
    // before AdjustWindowRect moved it out.
    EXPECT_EQ(origin, (Point{100, 100})) << c.name;
    // Destroyed at the end of each case so windows of earlier styles do not pile up in the
    // fixture.
    Os().Windows().DestroyWindow(w);
  }
  // A framed window has a visible border and caption.
  Rect framed{0, 0, 640, 480};
  Os().Windows().AdjustWindowRect(&framed, kFramed, 0);
  EXPECT_LT(framed.left, 0);
  // Top lies further out than left because the caption height comes on top of the border.
  EXPECT_LT(framed.top, framed.left);  // the caption adds to the top
  EXPECT_GT(framed.right, 640);
}

TEST_F(WindowTest, SizeMessagesAreSentWhenTheClientSizeChanges) {
  // The final false leaves the window hidden, as the visibility check below expects.
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480, false);
  // Creation alone sends one size message. Its lParam packs the client width in the low word and
  // the height in the high word.
  ASSERT_EQ(Seen(platform::kMsgSize).size(), 1u);
  EXPECT_EQ(platform::LowWord(Seen(platform::kMsgSize)[0].lParam), 640);
  EXPECT_EQ(platform::HighWord(Seen(platform::kMsgSize)[0].lParam), 480);
  EXPECT_FALSE(Os().Windows().IsWindowVisible(w));

  Rect outer;
  Os().Windows().GetWindowRect(w, &outer);
  // Same outer size at a new position: the client size does not change, so no size message is
  // added.
  Os().Windows().SetWindowPos(w, 5, 5, outer.Width(), outer.Height(), 0);  // a move only
  EXPECT_EQ(Seen(platform::kMsgSize).size(), 1u);
  // The frame keeps its thickness, so adding 160x120 to the outer size takes the client from
  // 640x480 to 800x600. kPosShowWindow also shows the window.
  Os().Windows().SetWindowPos(w, 5, 5, outer.Width() + 160, outer.Height() + 120, platform::kPosShowWindow);
  ASSERT_EQ(Seen(platform::kMsgSize).size(), 2u);
  EXPECT_EQ(platform::LowWord(Seen(platform::kMsgSize)[1].lParam), 800);
  EXPECT_EQ(platform::HighWord(Seen(platform::kMsgSize)[1].lParam), 600);
  EXPECT_TRUE(Os().Windows().IsWindowVisible(w));
}

TEST_F(WindowTest, MaximizeCoversTheScreenBelowTheCaptionAndRestoreReturns) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  Rect before;
  Os().Windows().GetWindowRect(w, &before);
  // Maximizing sets the kStyleMaximize bit and sends a second size message whose wParam is 2.
  Os().Windows().ShowWindow(w, platform::kShowMaximize);
  EXPECT_TRUE(Os().Windows().GetWindowStyle(w) & platform::kStyleMaximize);
  auto sizes = Seen(platform::kMsgSize);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1].wParam, 2u);  // maximized
  Rect client;
  Os().Windows().GetClientRect(w, &client);
  // The client spans the full 1024 width from x = 0, and its bottom (origin y plus height) reaches
  // 768, so only the caption above it is left out of the screen.
  EXPECT_EQ(client.Width(), 1024);
  Point origin{0, 0};
  Os().Windows().ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(client.Height() + origin.y, 768);

  // Restoring must give back the exact outer rectangle saved before maximizing, with a size
  // message of wParam 0 and the old 640 width.
  Os().Windows().ShowWindow(w, platform::kShowNormal);
  Rect after;
  Os().Windows().GetWindowRect(w, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Seen(platform::kMsgSize).back().wParam, 0u);
  EXPECT_EQ(platform::LowWord(Seen(platform::kMsgSize).back().lParam), 640);
}

TEST_F(WindowTest, StyleWithoutCaptionGrowsTheClientArea) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  // The new style replaces the old bits rather than adding to them, which the caption check at the
  // end confirms.
  Os().Windows().SetWindowStyle(w, platform::kStyleSysMenu | platform::kStyleVisible);
  Rect r{0, 0, 1024, 768};
  // The outer size is computed for the style the window now has, so only a matching frame leaves a
  // 1024x768 client.
  Os().Windows().AdjustWindowRect(&r, platform::kStyleSysMenu, 0);
  Os().Windows().SetWindowPos(w, r.left, r.top, r.Width(), r.Height(), platform::kPosShowWindow);
  Rect client;
  Os().Windows().GetClientRect(w, &client);
  EXPECT_EQ(client, (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(platform::LowWord(Seen(platform::kMsgSize).back().lParam), 1024);
  EXPECT_FALSE(Os().Windows().GetWindowStyle(w) & platform::kStyleCaption);
}

TEST_F(WindowTest, ShowingActivatesAndActivationMovesBetweenWindows) {
  platform::WindowHandle a = FramedWindow(0, 0, 100, 100, false);
  // A window created hidden is not activated: there is no active window and no kMsgActivate yet.
  EXPECT_EQ(hl::ActiveWindow(), 0u);
  EXPECT_TRUE(Seen(platform::kMsgActivate).empty());
  Os().Windows().ShowWindow(a, platform::kShowShow);
  EXPECT_EQ(hl::ActiveWindow(), a);
  ASSERT_EQ(Seen(platform::kMsgActivate).size(), 1u);
  // wParam 1 marks a window gaining activation; 0 marks one losing it.
  EXPECT_EQ(Seen(platform::kMsgActivate)[0].wParam, 1u);

  platform::WindowHandle b = FramedWindow(200, 0, 100, 100);
  auto act = Seen(platform::kMsgActivate);
  // Creating b shown sends a's deactivation before b's activation, three messages in all.
  ASSERT_EQ(act.size(), 3u);
  EXPECT_EQ(act[1].window, a);
  EXPECT_EQ(act[1].wParam, 0u);
  EXPECT_EQ(act[2].window, b);
  EXPECT_EQ(act[2].wParam, 1u);
  Os().Windows().ActivateWindow(b);  // already active: nothing
  EXPECT_EQ(Seen(platform::kMsgActivate).size(), 3u);
  // The main window stays the first live window, not whichever one is active.
  EXPECT_EQ(hl::MainWindow(), a);  // the first window still alive
}

TEST_F(WindowTest, ScriptedDeactivationAndActivationPostBothMessages) {
  platform::WindowHandle w = FramedWindow(0, 0, 100, 100);
  // Clearing the log drops the creation messages, so only the scripted ones are compared.
  Log().clear();
  // Each script line is a time followed by an event; advancing the clock to 30 fires all three,
  // and draining the queue dispatches what they posted.
  Script("10 deactivate\n20 deactivate\n30 activate\n");
  hl::AdvanceClock(30);
  DrainQueue();
  std::vector<std::pair<uint32_t, uintptr_t>> got;
  for (const auto& r : Log()) {
    EXPECT_EQ(r.window, w);
    got.push_back({r.message, r.wParam});
  }
  // The second deactivation changes nothing.
  const std::vector<std::pair<uint32_t, uintptr_t>> expected = {
      {platform::kMsgActivate, 0}, {platform::kMsgActivateApp, 0},
      {platform::kMsgActivateApp, 1}, {platform::kMsgActivate, 1}};
  // Deactivating posts the window message before the application message; activating posts them in
  // the opposite order. A repeated deactivation adds nothing.
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(hl::AppActive());
}

TEST_F(WindowTest, ScriptedCloseDestroysTheMainWindowByDefault) {
  platform::WindowHandle w = FramedWindow(0, 0, 100, 100);
  Os().Windows().SetWindowData(w, &atom_);
  EXPECT_EQ(Os().Windows().GetWindowData(w), &atom_);
  Script("5 close\n");
  Message m;
  // GetMessage returns the scripted close without any AdvanceClock, and the clock then reads 5:
  // waiting moves the simulated time forward to the next event.
  ASSERT_TRUE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.message, uint32_t{platform::kMsgClose});
  EXPECT_EQ(hl::Now(), 5u);
  // Default handling of close destroys the window, sends one kMsgDestroy and clears the per-window
  // data back to null.
  Os().Windows().DispatchMessage(m);
  EXPECT_EQ(Seen(platform::kMsgDestroy).size(), 1u);
  EXPECT_FALSE(Os().Windows().IsWindowVisible(w));
  EXPECT_EQ(Os().Windows().GetWindowData(w), nullptr);
}

TEST_F(WindowTest, TitlesAndClassesAreKept) {
  platform::WindowHandle w = FramedWindow(0, 0, 10, 10);
  EXPECT_EQ(Os().Windows().GetWindowTitle(w), "test");
  Os().Windows().SetWindowTitle(w, "Zentrova");
  EXPECT_EQ(Os().Windows().GetWindowTitle(w), "Zentrova");
  // A class name that is already registered gives atom 0.
  EXPECT_EQ(Os().Windows().RegisterWindowClass("Recorder", RecordingProc, nullptr), 0u);  // taken
  // A class cannot be unregistered while a window of it exists; once it is gone it can, and its
  // atom no longer creates windows.
  EXPECT_FALSE(Os().Windows().UnregisterWindowClass(atom_));                             // in use
  Os().Windows().DestroyWindow(w);
  EXPECT_TRUE(Os().Windows().UnregisterWindowClass(atom_));
  EXPECT_EQ(Os().Windows().CreateWindow(0, atom_, "x", 0, 0, 0, 10, 10), 0u);
}

}  // namespace
