// Peak memory of whole headless runs on the title screen: 10,000 virtual
// seconds against 10 (the baseline), without and with a WAV capture. Each
// run is a child process of its own, so its peak is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/modules.h"
#include "platform/platform.h"

namespace {

std::map<std::pair<std::string, int64_t>, double> peakMiB;  // (kind, virtual seconds)

// Runs the program as `zentrova --headless --max-frames N [--audio-out F]`
// would, in a child; returns the child's peak resident memory in MiB.
double PeakOfRun(int64_t virtualSeconds, const char* wav) {
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("zentrova-mem-" + std::to_string(::getpid()));
  std::filesystem::create_directories(config);
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    platform::Options options;
    options.headless = true;
    options.maxFrames = virtualSeconds * 60;  // an idle title ends that long after the start
    if (wav) options.audioOut = wav;
    std::string error;
    if (!platform::Init(options, &error)) ::_exit(3);
    EntryRoutine();
    ::_exit(platform::Shutdown(&error) ? 0 : 5);
  }
  int status = 0;
  rusage usage = {};
  ::wait4(child, &status, 0, &usage);
  std::filesystem::remove_all(config);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss / 1024.0;
}

void HeadlessRun(benchmark::State& state, const char* kind, const char* wav) {
  const int64_t seconds = state.range(0);
  double peak = 0;
  for (auto _ : state) peak = PeakOfRun(seconds, wav);
  if (peak < 0) state.SkipWithError("the run failed");
  state.counters["peak_rss_MiB"] = peak;
  state.counters["virtual_s"] = static_cast<double>(seconds);
  peakMiB[{kind, seconds}] = peak;
}

BENCHMARK_CAPTURE(HeadlessRun, silent, "silent", nullptr)
    ->Arg(10)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HeadlessRun, wav, "wav", "/dev/null")
    ->Arg(10)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Flat memory: the long run's peak over the short run's, in the same go.
  for (const char* kind : {"silent", "wav"}) {
    const auto base = std::make_pair(std::string(kind), int64_t{10});
    const auto longRun = std::make_pair(std::string(kind), int64_t{10000});
    if (!peakMiB.count(base) || !peakMiB.count(longRun) || peakMiB[base] <= 0) continue;
    std::printf("peak RSS %s: %.1f MiB after 10 s, %.1f MiB after 10000 s: ratio %.2f "
                "(goal: at most 1.10)\n",
                kind, peakMiB[base], peakMiB[longRun], peakMiB[longRun] / peakMiB[base]);
  }
  return 0;
}
