// Presenting a whole 640 x 480 frame through the headless screen, against
// the bare cost of copying the same bytes with memcpy. Prints the ratio of
// the two (goal: Present costs at most three bare copies).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/headless/headless.h"
#include "runtime/runtime.h"

namespace {

constexpr size_t kFrameBytes = 640 * 480;

void BM_BareCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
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

// Keeps the console output and remembers each benchmark's time per
// iteration, for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto bare = reporter.times.find("BM_BareCopy");
  const auto present = reporter.times.find("BM_PresentFullFrame");
  if (bare != reporter.times.end() && present != reporter.times.end() && bare->second > 0) {
    std::printf("Present / bare copy: %.2f (goal: at most 3)\n", present->second / bare->second);
  }
  benchmark::Shutdown();
  return 0;
}
