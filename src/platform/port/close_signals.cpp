#include "platform/sdl/close_signals.h"

#include <atomic>
#include <csignal>

namespace platform::sdl {

namespace {

std::atomic<int> gCloseRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

// A closed terminal (SIGHUP) is a close request too, so the record is saved.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOld[3];
bool gInstalled = false;

void OnSignal(int) { gCloseRequest.store(1, std::memory_order_relaxed); }

}  // namespace

void InstallCloseSignals() {
  if (gInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = &OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &gOld[i]);
  gInstalled = true;
}

void RestoreCloseSignals() {
  if (!gInstalled) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gOld[i], nullptr);
  gInstalled = false;
}

bool TakeCloseRequest() { return gCloseRequest.exchange(0, std::memory_order_relaxed) != 0; }

void RaiseCloseRequest() { gCloseRequest.store(1, std::memory_order_relaxed); }

}  // namespace platform::sdl
