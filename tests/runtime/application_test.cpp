/*
 * Tests the message pump of IApplication on a Runtime with one framed window, whose display is a
 * FakeDisplay that counts Refresh calls. ProcessMessage takes at most one message from the
 * headless queue. While the Runtime is active after that message the call answers S_OK, and while
 * it is inactive it answers S_FALSE. Once the Runtime has the quit flag the call answers E_FAIL
 * and leaves the queue alone. Activation messages, quitting and destroying the last window all
 * change what the pump does. Run keeps sending idle events to the active window until a scripted
 * close.
 */
#include <functional>

#include "runtime/runtime_fixture.h"

namespace {

using rt::FakeDisplay;

// A Runtime with one window and a display that counts the paint messages
// dispatched to it, so a test sees whether the pump handled a message.
class Pump : public rt::RuntimeTest {
 protected:
  // The display is attached before the queue is drained, so messages left over from creating the
  // window reach neither the count nor the cases. The extra reference from the IDisplayHost query
  // is released at once.
  void SetUp() override {
    RuntimeTest::SetUp();
    StdWindow* w = MakeWindow();
    handle = w->handle;
    IDisplayHost* host = rt::Query<IDisplayHost>(window, IID_IDisplayHost);
    ASSERT_EQ(host->AttachDisplay(&display), S_OK);
    host->Release();
    app = rt::Query<IApplication>(runtime, IID_IApplication);
    Drain();
  }
  void TearDown() override {
    SafeRelease(app);
    RuntimeTest::TearDown();
  }
  // Empties the queue without dispatching anything, then zeroes the refresh count so the next case
  // starts from nothing.
  void Drain() {
    platform::Message m;
    while (platform::Os().Queue().PeekMessage(&m)) {
    }
    display.refreshes = 0;
  }
  void Post(uint32_t message, uintptr_t wParam = 0) {
    platform::Os().Queue().PostMessage(platform::Message{handle, message, wParam, 0});
  }
  // Peeking takes the message out, so it is posted back and the queue keeps the same number of
  // messages.
  bool Pending() {
    platform::Message m;
    if (!platform::Os().Queue().PeekMessage(&m)) return false;
    platform::Os().Queue().PostMessage(m);
    return true;
  }

  platform::WindowHandle handle = 0;
  FakeDisplay display;
  IApplication* app = nullptr;
};

TEST_F(Pump, OneCallHandlesAtMostOneMessage) {
  struct Case {
    const char* name;
    std::function<void()> before;
    uint32_t flags;
    Status expected;
    int refreshes;  // paint messages handled by the call
    bool left;      // a message still waits afterwards
  } cases[] = {
      {"active, empty queue", [] {}, 0, S_OK, 0, false},
      {"active, one message", [this] { Post(platform::kMsgPaint); }, 0, S_OK, 1, false},
      {"active, two messages",
       [this] {
         Post(platform::kMsgPaint);
         Post(platform::kMsgPaint);
       },
       0, S_OK, 1, true},
      {"active, waiting for one", [this] { Post(platform::kMsgPaint); }, kProcessWait,
       S_OK, 1, false},
      {"inactive, any message",
       [this] {
         root->SetActive(0);
         Post(platform::kMsgPaint);
       },
       0, S_FALSE, 1, false},
      {"inactive, the activation",
       [this] {
         root->SetActive(0);
         Post(platform::kMsgActivateApp, 1);
       },
       0, S_OK, 0, false},
      {"active, the deactivation", [this] { Post(platform::kMsgActivateApp, 0); }, 0,
       S_FALSE, 0, false},
  };
  // Every case starts active with an empty queue, because the case before it may have left the
  // Runtime inactive or a message waiting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->SetActive(1);
    Drain();
    c.before();
    // With two paints queued, one call refreshes once and leaves the second paint waiting. An
    // inactive Runtime still dispatches its paint but answers S_FALSE. The activation message
    // itself causes no refresh.
    EXPECT_EQ(app->ProcessMessage(c.flags), c.expected);
    EXPECT_EQ(display.refreshes, c.refreshes);
    EXPECT_EQ(Pending(), c.left);
  }
}

TEST_F(Pump, QuitMessageIsDispatchedAndQuittingIsFinal) {
  // The quit message is taken from the queue and dispatched. That sets kRuntimeQuit and makes the
  // call answer E_FAIL.
  platform::Os().Queue().PostQuitMessage(0);
  EXPECT_EQ(app->ProcessMessage(0), E_FAIL);
  EXPECT_TRUE(root->flags & kRuntimeQuit);
  // From now on the queue is left alone, whatever the flags.
  Post(platform::kMsgPaint);
  EXPECT_EQ(app->ProcessMessage(0), E_FAIL);
  EXPECT_EQ(app->ProcessMessage(kProcessWait), E_FAIL);
  EXPECT_EQ(display.refreshes, 0);
  EXPECT_TRUE(Pending());
}

TEST_F(Pump, QuitCallLeavesPendingMessages) {
  Post(platform::kMsgPaint);
  // Quit only sets the flag. The paint posted before it is never taken, so there is no refresh and
  // the paint is still pending.
  EXPECT_EQ(app->Quit(), S_OK);
  EXPECT_EQ(app->ProcessMessage(0), E_FAIL);
  EXPECT_EQ(display.refreshes, 0);
  EXPECT_TRUE(Pending());
}

TEST_F(Pump, ReservedSlotsChangeNothing) {
  // Both reserved calls are refused, and the flags stay at active only, with no quit bit set.
  EXPECT_EQ(app->Reserved6(1), E_NOTIMPL);
  EXPECT_EQ(app->Reserved7(1), E_NOTIMPL);
  EXPECT_EQ(root->flags, kRuntimeActive);
}

TEST_F(Pump, DestroyingTheLastWindowEndsThePump) {
  EXPECT_EQ(root->windowCount, 1);
  // Destroy brings the window count to zero. The loop keeps calling while the answer is S_OK and
  // expects E_FAIL within ten calls.
  window->Destroy();
  EXPECT_EQ(root->windowCount, 0);
  Status last = S_OK;
  for (int i = 0; i < 10 && last == S_OK; ++i) last = app->ProcessMessage(0);
  EXPECT_EQ(last, E_FAIL);
}

TEST_F(Pump, InactivePumpSleepsUntilTheNextEvent) {
  std::string error;
  // The script schedules an activation at time 5000. Activate(false) puts the application in the
  // background first, so the first call answers S_FALSE.
  ASSERT_TRUE(platform::headless::LoadScript("5000 activate\n", &error)) << error;
  platform::headless::Activate(false);
  Status status = app->ProcessMessage(0);
  EXPECT_EQ(status, S_FALSE);
  EXPECT_FALSE(root->flags & kRuntimeActive);
  // Background calls sleep in the queue until the activation arrives.
  for (int i = 0; i < 10 && status == S_FALSE; ++i) status = app->ProcessMessage(0);
  EXPECT_EQ(status, S_OK);
  EXPECT_GE(platform::headless::Now(), 5000u) << "the wait jumps to the event";
}

TEST_F(Pump, RunSendsIdleEventsUntilQuit) {
  // The window is set as the active window by hand. Run then sends it idle events, and they reach
  // the FakeDisplay through IEventSink. The scripted close at time 50 ends Run.
  root->activeWindow = StdWindowObject(window);
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("50 close\n", &error)) << error;
  EXPECT_EQ(app->Run(), S_OK);
  EXPECT_TRUE(root->flags & kRuntimeQuit);
  ASSERT_FALSE(display.events.empty());
  EXPECT_EQ(display.events.front().code, kEventIdle);
}

}  // namespace
