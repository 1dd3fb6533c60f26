// A whole scripted game on the headless backend at unlimited speed (the
// virtual clock never waits): frames per second of wall time, beside the
// bare cost of presenting an unchanged frame the same number of times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "app/game.h"
#include "app/modules.h"
#include "display/screen.h"
#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "headless_program.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kMaxScore = 9999999;

bool StartProgram() {
  if (!bench::StartHeadlessProgram()) return false;
  gMainWindow->Show(1);
  // No score can enter the Hall of Fame, so the run ends with the game-over
  // frames instead of waiting in name entry.
  for (HallOfFameEntry& e : HallOfFame)
    for (int i = 0; i < 4; ++i) e.score[i] = static_cast<uint8_t>(kMaxScore >> (8 * i));
  return true;
}

// Fires every half second from the ship's starting place and skips a wave
// every 20 seconds until the enemies' shots have taken every ship; the
// close is a backstop.
std::string GameScript() {
  std::string script;
  uint32_t t = platform::headless::Now();
  for (int i = 0; i < 600; ++i) {
    t += 500;
    script += std::to_string(t) + " mouse down\n" + std::to_string(t + 50) + " mouse up\n";
    if (i % 40 == 39) {
      script += std::to_string(t + 100) + " key down SHIFT\n" + std::to_string(t + 100) +
                " key down CONTROL\n" + std::to_string(t + 100) + " key down PRIOR\n" +
                std::to_string(t + 150) + " key up PRIOR\n" + std::to_string(t + 150) +
                " key up CONTROL\n" + std::to_string(t + 150) + " key up SHIFT\n";
    }
  }
  script += std::to_string(t + 1000) + " close\n";
  return script;
}

void BM_HeadlessGame(benchmark::State& state) {
  int64_t frames = 0;
  double seconds = 0, cpuSeconds = 0;
  int32_t waves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartProgram()) {
      state.SkipWithError("the program did not start");
      return;
    }
    std::string error;
    platform::headless::LoadScript(GameScript(), &error);
    int64_t before = platform::headless::FramesPresented();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    RunGame(false);
    cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    frames += platform::headless::FramesPresented() - before;
    waves = wave;
    StopModules();
    platform::Shutdown();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames) / state.iterations();
  // Frames per second of processor time (the program is single-threaded),
  // and of wall time, which a busy machine stretches.
  state.counters["fps"] = frames / cpuSeconds;
  state.counters["fpsWall"] = frames / seconds;
  state.counters["lastWave"] = waves;
}
BENCHMARK(BM_HeadlessGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: presenting the frame alone, as often as the game presented.
void BM_PresentOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartProgram()) {
      state.SkipWithError("the program did not start");
      return;
    }
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) ScreenPresent();
    state.PauseTiming();
    StopModules();
    platform::Shutdown();
    state.ResumeTiming();
  }
  // Per second of processor time, as the game's fps.
  state.counters["fps"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
