#include "platform/port/close_signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace platform {

namespace {

std::atomic<int> gCloseRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

#ifndef _WIN32
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOld[std::size(kSignals)];
bool gInstalled = false;

void OnSignal(int) { gCloseRequest.store(1, std::memory_order_relaxed); }
#endif

}  // namespace

#ifdef _WIN32
// Windows has no such signals: its backend raises the request from the
// console's and the session's own notices.
void InstallCloseSignals() {}
void RestoreCloseSignals() {}
#else
void InstallCloseSignals() {
  if (gInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = &OnSignal;
  sigemptyset(&sa.sa_mask);
  // A save under way finishes its writes rather than failing half-way.
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &gOld[i]);
  gInstalled = true;
}

void RestoreCloseSignals() {
  if (!gInstalled) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gOld[i], nullptr);
  gInstalled = false;
}
#endif

void RaiseCloseRequest() { gCloseRequest.store(1, std::memory_order_relaxed); }

bool TakeCloseRequest() {
  // Most polls find nothing: a plain load keeps them cheap.
  if (gCloseRequest.load(std::memory_order_relaxed) == 0) return false;
  return gCloseRequest.exchange(0, std::memory_order_relaxed) != 0;
}

}  // namespace platform
