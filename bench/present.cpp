// Presenting a whole 640 x 480 frame through the headless screen, against
// the bare cost of copying the same bytes with memcpy. Prints the ratio of
// the two (goal: Present costs at most three bare copies).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "display/screen.h"
#include "platform/headless/headless.h"
#include "ratio_report.h"
#include "runtime/runtime.h"

namespace {

constexpr size_t kFrameBytes = 640 * 480;

void BM_BareCopy(benchmark::State& state) {
  bench::CopyBytes(state, kFrameBytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_BareCopy);

// The game's start-up as far as the screen module, on the headless backend.
struct Screen {
  Screen() {
    std::string error;
    ok = platform::headless::Start(platform::Options{}, &error) && Succeeded(BootstrapInit()) &&
         Succeeded(gRuntime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                            reinterpret_cast<void**>(&window))) &&
         Succeeded(window->Create(CreateFramed, 100, 100, 640, 480, "bench", 1)) &&
         Succeeded(window->Show(1)) && Succeeded(ScreenInit()) && gPresenter && gFrameBuffer;
    if (!ok) std::fprintf(stderr, "screen set-up failed: %s\n", error.c_str());
  }
  ~Screen() {
    ScreenShutdown();
    if (window) {
      window->Destroy();
      window->Release();
    }
    BootstrapShutdown();
  }
  bool ok = false;
  IStdWindow* window = nullptr;
};

void BM_PresentFullFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.ok) {
    state.SkipWithError("no screen");
    return;
  }
  ScreenClearAll();
  for (auto _ : state) {
    gPresenter->AddDirtyRect(nullptr);
    gPresenter->Present();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_PresentFullFrame);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter("BM_BareCopy");
  reporter.Goal("BM_PresentFullFrame", 3);
  return bench::RunWithRatios(&argc, argv, &reporter);
}
