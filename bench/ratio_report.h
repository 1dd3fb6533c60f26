// What the benchmark programs share: a bare copy to hold the code to, and a
// report that follows the console table with each benchmark's time as a
// multiple of that baseline's, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The baseline: copying `bytes` bytes per iteration with memcpy.
inline void CopyBytes(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Benchmarks whose name contains one of `notCompared` get no ratio.
  explicit RatioReporter(std::string baseline, std::vector<std::string> notCompared = {})
      : baseline_(std::move(baseline)), notCompared_(std::move(notCompared)) {}

  // Adds "(goal: at most `ratio`)" to the benchmark's ratio line.
  void Goal(const std::string& name, double ratio) { goals_[name] = ratio; }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // In seconds, so that benchmarks with different time units compare.
    for (const Run& r : runs) {
      if (!r.error_occurred)
        times_[r.benchmark_name()] =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto base = times_.find(baseline_);
    if (base == times_.end() || base->second <= 0) return;
    for (const auto& [name, t] : times_) {
      if (name == baseline_ || !Compared(name)) continue;
      std::printf("ratio %s / %s = %.2f", name.c_str(), baseline_.c_str(), t / base->second);
      if (auto goal = goals_.find(name); goal != goals_.end())
        std::printf(" (goal: at most %g)", goal->second);
      std::printf("\n");
    }
  }

 private:
  bool Compared(const std::string& name) const {
    for (const std::string& part : notCompared_)
      if (name.find(part) != std::string::npos) return false;
    return true;
  }

  std::string baseline_;
  std::vector<std::string> notCompared_;
  std::map<std::string, double> goals_;
  std::map<std::string, double> times_;
};

// The main() of a benchmark program with a ratio report.
inline int RunWithRatios(int* argc, char** argv, RatioReporter* reporter) {
  benchmark::Initialize(argc, argv);
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
