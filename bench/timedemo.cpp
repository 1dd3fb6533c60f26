// The shipped demo of a long game (bench/demos/long_game.zrp) played with
// --timedemo, beside the same game played from the script it was recorded
// from: whole runs of the program, headless, as fast as they go. The ratio
// is what answering the reads from a recording costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_report.h"

extern char** environ;

namespace {

const std::string kDemo = ZT_DEMO_DIR "/long_game.zrp";
const std::string kScript = ZT_DEMO_DIR "/long_game.script";

// Runs the program with `args`, stdout into `out`; its exit status or -1.
int RunProgram(const std::vector<std::string>& args, std::string* out) {
  namespace fs = std::filesystem;
  // The scripted run saves its store: a folder of this run's own.
  static const fs::path config = [] {
    fs::path p = fs::temp_directory_path() / ("zentrova-timedemo-" + std::to_string(::getpid()));
    fs::create_directories(p);
    ::setenv("XDG_CONFIG_HOME", p.c_str(), 1);
    return p;
  }();
  const std::string outPath = (config / "stdout").string();
  std::vector<std::string> argv = {ZT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, ZT_BINARY, &actions, nullptr, cargv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    out->clear();
    if (FILE* f = std::fopen(outPath.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, f)) *out += buffer;
      std::fclose(f);
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Timedemo(benchmark::State& state) {
  long long frames = 0;
  double fps = 0;
  for (auto _ : state) {
    std::string out;
    int code = RunProgram({"--timedemo", kDemo}, &out);
    if (code != 0) {
      state.SkipWithError(code == 3 ? "the demo parts from this version's rules: record it again "
                                      "(bench/demos/long_game.script says how)"
                                    : "the timedemo failed");
      return;
    }
    double seconds = 0;
    std::sscanf(out.c_str(), "%lld frames, %lf seconds, %lf", &frames, &seconds, &fps);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["fps"] = fps;  // as the timedemo itself reports it
}
BENCHMARK(BM_Timedemo)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the game the demo was recorded from, played from its script.
void BM_ScriptedGame(benchmark::State& state) {
  for (auto _ : state) {
    if (RunProgram({"--headless", "--script", kScript}, nullptr) != 0) {
      state.SkipWithError("the scripted game failed");
      return;
    }
  }
}
BENCHMARK(BM_ScriptedGame)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter("BM_ScriptedGame/iterations:3/real_time");
  return bench::RunWithRatios(&argc, argv, &reporter);
}
