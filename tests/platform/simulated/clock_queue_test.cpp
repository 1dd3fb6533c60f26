// Virtual clock, frame pacing, the message queue and blocking waits.
#include "platform/headless/headless_fixture.h"

#include "platform/backend.h"

namespace hl = platform::headless;
using namespace testing_headless;
using platform::Message;

namespace {

// Fixture whose only addition is a helper that creates a screen device from the installed backend.
// Each caller owns the returned device and must Release it.
class ClockTest : public HeadlessTest {
 protected:
  // Uses EXPECT_EQ because gtest's fatal ASSERT macros cannot be used in a function that returns a
  // value. If creation fails, the caller gets whatever pointer is left in dev, which starts as
  // null.
  platform::ScreenDevice* Screen() {
    platform::ScreenDevice* dev = nullptr;
    EXPECT_EQ(Os().Screen().CreateScreenDevice(&dev), S_OK);
    return dev;
  }
};

// Worked boundaries: frame 2 begins at 2000 / 60 = 33.3, rounded down to 33. From 101, frame 7
// begins at 7000 / 60 = 116.6, so 116. From 999, frame 60 begins at exactly 1000.
TEST_F(ClockTest, VerticalBlankAdvancesToTheNextFrameBoundary) {
  platform::ScreenDevice* dev = Screen();
  struct Case {
    uint32_t from;
    uint32_t expected;
  };
  // Frame n begins at n * 1000 / 60 ms rounded down; a wait at a boundary
  // goes on to the next one.
  for (Case c : {Case{0, 16}, Case{16, 33}, Case{33, 50}, Case{50, 66}, Case{66, 83},
                 Case{83, 100}, Case{101, 116}, Case{116, 133}, Case{999, 1000}, Case{1000, 1016}}) {
    // Each case's from is at least the previous expected time, so the unsigned difference never
    // goes negative. Cases that start at the previous result advance by 0.
    hl::AdvanceClock(c.from - hl::Now());
    ASSERT_EQ(hl::Now(), c.from);
    dev->WaitForVerticalBlank();
    EXPECT_EQ(hl::Now(), c.expected) << "from " << c.from;
  }
  // Each of the ten waits counts as one presented frame.
  EXPECT_EQ(hl::FramesPresented(), 10);
  dev->Release();
}

// The clock starts at 0, and sixty waits reach frame 60 at 60 * 1000 / 60 = 1000 ms. The
// platform's tick count reads the same virtual time.
TEST_F(ClockTest, SixtyFramesTakeOneSecond) {
  platform::ScreenDevice* dev = Screen();
  for (int i = 0; i < 60; ++i) dev->WaitForVerticalBlank();
  EXPECT_EQ(hl::Now(), 1000u);
  EXPECT_EQ(Os().Clock().TickCount(), 1000u);
  dev->Release();
}

// Two empty polls move time from 0 to 2, one millisecond each. A poll that finds a posted message
// returns it and leaves the time at 2.
TEST_F(ClockTest, EmptyPollAdvancesOneMillisecondAndAFullOneDoesNot) {
  Message m;
  EXPECT_FALSE(Os().Queue().PeekMessage(&m));
  EXPECT_FALSE(Os().Queue().PeekMessage(&m));
  EXPECT_EQ(hl::Now(), 2u);
  Os().Queue().PostMessage(Message{0, 0x400, 7, 0});
  ASSERT_TRUE(Os().Queue().PeekMessage(&m));
  EXPECT_EQ(m.message, 0x400u);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(hl::Now(), 2u);
}

// Twenty polls cover times up to 20. The key down at 5 and the "+3" key up at 5 + 3 = 8 are seen
// at the polls that reach those times. Messages addressed to other windows are skipped by the
// window check.
TEST_F(ClockTest, PollingReachesScriptedEventsAtTheirTime) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  Script("5 key down A\n+3 key up A\n");
  Message m;
  std::vector<std::pair<uint32_t, uint32_t>> got;  // (time, message)
  for (int i = 0; i < 20; ++i)
    if (Os().Queue().PeekMessage(&m) && m.window == w) got.push_back({hl::Now(), m.message});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(5u, uint32_t{platform::kMsgKeyDown}));
  EXPECT_EQ(got[1], std::make_pair(8u, uint32_t{platform::kMsgKeyUp}));
}

// GetMessage jumps the clock rather than stepping it. The joystick plug at 250 posts nothing, so
// the wait runs on to 400, where SPACE arrives with wParam 32.
TEST_F(ClockTest, BlockingWaitJumpsToTheNextEventThatPostsSomething) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  Script("250 joy plug\n400 key down SPACE\n");
  Message m;
  ASSERT_TRUE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(hl::Now(), 400u);
  EXPECT_EQ(m.window, w);
  EXPECT_EQ(m.message, uint32_t{platform::kMsgKeyDown});
  EXPECT_EQ(m.wParam, 32u);
  platform::JoystickCaps caps;
  EXPECT_TRUE(Os().Input().JoystickGetCaps(&caps));  // the silent event at 250 was applied on the way
}

// No script events remain, so the first GetMessage brings a close message for the main window and
// close is requested.
TEST_F(ClockTest, ExhaustedScriptClosesTheMainWindowThenQuits) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  Message m;
  ASSERT_TRUE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.window, w);
  EXPECT_EQ(m.message, uint32_t{platform::kMsgClose});
  EXPECT_TRUE(hl::CloseRequested());
  Os().Windows().DispatchMessage(m);  // default handling destroys the window
  EXPECT_EQ(Seen(platform::kMsgDestroy).size(), 1u);
  EXPECT_EQ(hl::MainWindow(), 0u);
  // This program ignores the destruction; the backend ends the run anyway.
  EXPECT_FALSE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.message, uint32_t{platform::kMsgQuit});
}

// The quit is posted first yet retrieved last, after the queue has emptied. Its wParam carries the
// 3 passed to PostQuitMessage.
TEST_F(ClockTest, QuitIsRetrievedOnlyOnceTheQueueIsEmpty) {
  Os().Queue().PostQuitMessage(3);
  Os().Queue().PostMessage(Message{0, 0x401, 0, 0});
  Message m;
  ASSERT_TRUE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.message, 0x401u);
  EXPECT_FALSE(Os().Queue().GetMessage(&m));
  EXPECT_EQ(m.message, uint32_t{platform::kMsgQuit});
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(Os().Queue().PeekMessage(&m));  // retrieved once
}

// Restart reinstalls the backend with maxFrames 3. Only the third vertical-blank wait requests
// close and posts a close message to the window.
TEST_F(ClockTest, MaxFramesAsksTheProgramToClose) {
  platform::Options o;
  o.maxFrames = 3;
  Restart(o);
  platform::WindowHandle w = FramedWindow(0, 0, 64, 48);
  platform::ScreenDevice* dev = Screen();
  Message m;
  for (int i = 0; i < 2; ++i) dev->WaitForVerticalBlank();
  EXPECT_FALSE(hl::CloseRequested());
  dev->WaitForVerticalBlank();
  EXPECT_TRUE(hl::CloseRequested());
  ASSERT_TRUE(Os().Queue().PeekMessage(&m));
  EXPECT_EQ(m.window, w);
  EXPECT_EQ(m.message, uint32_t{platform::kMsgClose});
  dev->Release();
}

// A headless backend replaces the fixture's. Once the script's only event, at 10, has run, the
// script counts as finished and close is requested.
TEST_F(ClockTest, CommandLineRunEndsWithItsScript) {
  std::string error;
  platform::Options o;
  o.headless = true;
  std::unique_ptr<platform::Backend> run = hl::Create(o, &error);
  ASSERT_TRUE(run) << error;
  platform::Install(std::move(run));
  ASSERT_TRUE(hl::LoadScript("10 joy plug\n", &error)) << error;
  // Nine milliseconds leave the clock at 9, one short of the event; the next millisecond reaches
  // it.
  hl::AdvanceClock(9);
  EXPECT_FALSE(hl::CloseRequested());
  hl::AdvanceClock(1);
  EXPECT_TRUE(hl::ScriptFinished());
  EXPECT_TRUE(hl::CloseRequested());
  Message m;
  EXPECT_TRUE(Os().Queue().PeekMessage(&m));  // no window: the quit message
  EXPECT_EQ(m.message, uint32_t{platform::kMsgQuit});
}

// With maxFrames set, the end of the script does not request close, even 490 ms after its last
// event.
TEST_F(ClockTest, CommandLineRunWithMaxFramesOutlivesItsScript) {
  std::string error;
  platform::Options o;
  o.headless = true;
  o.maxFrames = 100;
  std::unique_ptr<platform::Backend> run = hl::Create(o, &error);
  ASSERT_TRUE(run) << error;
  platform::Install(std::move(run));
  ASSERT_TRUE(hl::LoadScript("10 joy plug\n", &error)) << error;
  hl::AdvanceClock(500);
  EXPECT_FALSE(hl::CloseRequested());
}

// 2^32 ms is 49.7 days of virtual time: polls and frames go on past it, and
// only the platform's 32-bit TickCount wraps, as a real one does.
TEST_F(ClockTest, TheClockGoesOnPastThirtyTwoBitsOfMilliseconds) {
  hl::KeepMixedAudio(false);  // 49.7 days of sound would not fit in memory
  platform::ScreenDevice* dev = Screen();
  // Jumps from 0 to 4294967290. Ten empty polls then add 10, giving 4294967300, and the 32-bit
  // TickCount wraps to 4294967300 - 2^32 = 4.
  hl::AdvanceClock(0xFFFFFFFFull - 5);
  Message m;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Os().Queue().PeekMessage(&m));
  EXPECT_EQ(hl::Now(), 0xFFFFFFFFull + 5);
  EXPECT_EQ(Os().Clock().TickCount(), 4u);
  // The start lies somewhere inside a frame. Sixty waits end at the sixtieth boundary after that
  // frame's start, so the elapsed time is between 983 and 1000 ms.
  for (int i = 0; i < 60; ++i) dev->WaitForVerticalBlank();
  // Frame n begins at n * 1000 / 60 ms: 60 frames later is one second on.
  EXPECT_GE(hl::Now(), 0xFFFFFFFFull + 5 + 983);
  EXPECT_LE(hl::Now(), 0xFFFFFFFFull + 5 + 1000);
  dev->Release();
}

}  // namespace
