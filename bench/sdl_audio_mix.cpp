// The SDL backend's audio callback: one device buffer of 512 frames mixed
// from four playing buffers, beside a bare copy of the same 512 bytes (and
// of the 2048 bytes the four voices read), measured in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sound/sound_mixer.h"
#include "ratio_report.h"

namespace {

constexpr size_t kFrames = 512;

void BM_MixFourVoices(benchmark::State& state) {
  // Lengths that do not divide the block, so wraps and ends happen in the run.
  std::vector<std::vector<uint8_t>> samples;
  for (size_t n : {44100u, 11025u, 3001u, 777u}) {
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(96 + (i * 7) % 64);
    samples.push_back(std::move(s));
  }
  std::vector<platform::Voice> voices(samples.size());
  std::vector<platform::Voice*> pointers;
  for (size_t i = 0; i < samples.size(); ++i) {
    voices[i].samples = samples[i].data();
    voices[i].size = static_cast<uint32_t>(samples[i].size());
    voices[i].playing = true;
    voices[i].looping = true;
    pointers.push_back(&voices[i]);
  }
  uint8_t out[kFrames];
  for (auto _ : state) {
    platform::MixVoices(pointers.data(), pointers.size(), out, kFrames);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MixFourVoices);

void BM_CopyBaseline(benchmark::State& state) {
  bench::CopyBytes(state, kFrames);
}
BENCHMARK(BM_CopyBaseline);
void BM_CopyFourVoicesBytes(benchmark::State& state) {
  bench::CopyBytes(state, 4 * kFrames);
}
BENCHMARK(BM_CopyFourVoicesBytes);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter("BM_CopyBaseline");
  return bench::RunWithRatios(&argc, argv, &reporter);
}
