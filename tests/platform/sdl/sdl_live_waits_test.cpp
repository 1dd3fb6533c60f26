// Every wait of the SDL backend ends when the program is asked to close: by
// a signal (SIGINT, SIGTERM, or SIGHUP from a closed terminal) or by the
// --max-frames bound.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/sdl/sdl_live_fixture.h"

namespace platform::live {
namespace {

using std::chrono::milliseconds;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sends a signal to the process a little later, from another thread, while
// the test's own thread sits in a wait; not at all if it goes out of scope
// first.
class LaterSignal {
 public:
  LaterSignal(int sig, int ms)
      : thread_([this, sig, ms] {
          auto at = Clock::now() + milliseconds(ms);
          while (!cancelled_ && Clock::now() < at) std::this_thread::sleep_for(milliseconds(5));
          if (!cancelled_) kill(getpid(), sig);
        }) {}
  ~LaterSignal() {
    cancelled_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

class SdlLiveWaits : public SdlLiveWindow {
 protected:
  double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  }
};

// The key capture of the key settings: a loop of the program's own inside a
// dialog, which pumps until a key comes or the program quits, and so takes
// the quit message itself.
int gCaptureSignal = 0;
bool gCaptureSawQuit = false;
void KeyCaptureProc(DialogHandle, uint32_t msg, int32_t, void*) {
  if (msg != kDialogInit) return;
  raise(gCaptureSignal);
  auto until = Clock::now() + std::chrono::seconds(3);
  Message m;
  while (Clock::now() < until) {
    if (!Os().Queue().PeekMessage(&m)) continue;
    if (m.message == kMsgQuit) {
      gCaptureSawQuit = true;
      return;
    }
    Os().Windows().DispatchMessage(m);
  }
}

DialogTemplate KeysDialog() {
  DialogTemplate t;
  t.caption = "Keys";
  t.width = 120;
  t.height = 40;
  DialogControl text;
  text.id = -1;
  text.kind = ControlKind::Static;
  text.text = "Please hit a key for";
  text.x = 5;
  text.y = 5;
  text.width = 100;
  text.height = 8;
  t.controls.push_back(text);
  return t;
}

TEST_F(SdlLiveWaits, ASignalEndsTheKeyCaptureAndTheDialogAroundIt) {
  for (int sig : kSignals) {
    SCOPED_TRACE(sig);
    if (!running) Start(LiveOptions());
    gCaptureSignal = sig;
    gCaptureSawQuit = false;
    // Should the dialog outlive the quit, a second close request is what
    // would end it: its lateness is the failure.
    auto t = Clock::now();
    {
      LaterSignal watchdog(SIGINT, 2500);
      EXPECT_EQ(Os().Dialogs().RunModalDialog(KeysDialog(), window, &KeyCaptureProc, nullptr), -1);
    }
    EXPECT_LT(SecondsSince(t), 2.0);
    EXPECT_TRUE(gCaptureSawQuit);
    // The program's own loop, after the dialog: quitting, not waiting.
    Message m;
    EXPECT_FALSE(Os().Queue().GetMessage(&m));
    EXPECT_EQ(m.message, kMsgQuit);
    Stop();
  }
}

TEST_F(SdlLiveWaits, ASignalAnswersAMessageBoxAndEndsTheProgram) {
  for (int sig : kSignals) {
    SCOPED_TRACE(sig);
    if (!running) Start(LiveOptions());
    auto t = Clock::now();
    {
      LaterSignal later(sig, 200);
      EXPECT_EQ(Os().Dialogs().MessageBox(window, "Quit the game?", "", kBoxYesNo | kBoxIconQuestion),
                kAnswerNo);
    }
    EXPECT_LT(SecondsSince(t), 2.0);
    Message m;
    EXPECT_FALSE(Os().Queue().GetMessage(&m));
    Stop();
  }
}

TEST_F(SdlLiveWaits, ASignalEndsTheWaitInTheBackground) {
  for (int sig : kSignals) {
    SCOPED_TRACE(sig);
    if (!running) Start(LiveOptions());
    LaterSignal later(sig, 200);
    auto t = Clock::now();
    Message m;
    bool closed = false;
    while (SecondsSince(t) < 3 && Os().Queue().GetMessage(&m)) {
      closed |= m.message == kMsgClose && m.window == window;
      Os().Windows().DispatchMessage(m);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_LT(SecondsSince(t), 2.0);
    Stop();
  }
}

TEST_F(SdlLiveWaits, MaxFramesEndsARunThatWaitsForNoBlank) {
  Stop();
  Options options = LiveOptions();
  options.maxFrames = 30;  // half a second
  Start(options);
  // As on the title screen: only events, never a vertical blank.
  Message m;
  bool closed = false;
  while (SecondsSince(started) < 4 && Os().Queue().GetMessage(&m)) {
    closed |= m.message == kMsgClose;
    Os().Windows().DispatchMessage(m);
  }
  EXPECT_TRUE(closed);
  double seconds = SecondsSince(started);
  EXPECT_GE(seconds, 0.5);
  EXPECT_LT(seconds, 2.5);
}

}  // namespace
}  // namespace platform::live
