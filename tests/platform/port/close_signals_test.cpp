// SIGINT, SIGTERM and SIGHUP become a close request the backend takes once;
// the handlers before them come back after.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/port/close_signals.h"

namespace {

volatile sig_atomic_t gEarlier = 0;
void EarlierHandler(int sig) { gEarlier = sig; }

TEST(CloseSignals, EachSignalIsOneRequestAndTheEarlierHandlersComeBack) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    struct sigaction mine {}, saved {};
    mine.sa_handler = &EarlierHandler;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(sig, &mine, &saved), 0);
    gEarlier = 0;
    platform::TakeCloseRequest();

    platform::InstallCloseSignals();
    ASSERT_EQ(std::raise(sig), 0);  // the process lives on
    EXPECT_TRUE(platform::TakeCloseRequest());
    EXPECT_FALSE(platform::TakeCloseRequest()) << "taken once";
    platform::RestoreCloseSignals();
    EXPECT_EQ(gEarlier, 0);

    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_EQ(gEarlier, sig);
    EXPECT_FALSE(platform::TakeCloseRequest());
    sigaction(sig, &saved, nullptr);
  }
}

// The headless backend takes a request at its next poll, as a script's
// `close` would be (without a window yet, that is the quit message).
TEST(CloseSignals, TheHeadlessBackendTakesARequestAtItsNextPoll) {
  platform::Options options;
  options.headless = true;
  std::string error;
  ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
  platform::TakeCloseRequest();
  platform::RaiseCloseRequest();
  EXPECT_FALSE(platform::headless::CloseRequested()) << "nothing happens between polls";
  platform::Message m;
  EXPECT_TRUE(platform::Os().Queue().PeekMessage(&m));
  EXPECT_TRUE(platform::headless::CloseRequested());
  EXPECT_EQ(m.message, platform::kMsgQuit);
  EXPECT_FALSE(platform::TakeCloseRequest());
  platform::Shutdown();
}

}  // namespace
