// The SDL backend's mixing callback, called directly.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/sound_mixer.h"

namespace platform::sdl {
namespace {

// The voice points into the vector without copying, so samples must outlive it.
Voice Playing(const std::vector<uint8_t>& samples, bool looping = false, uint32_t position = 0) {
  Voice v;
  v.samples = samples.data();
  v.size = static_cast<uint32_t>(samples.size());
  v.position = position;
  v.playing = true;
  v.looping = looping;
  return v;
}

TEST(SdlSoundMixer, SumsOffsetsFromSilenceAndClamps) {
  std::vector<uint8_t> a = {128, 200, 250, 10, 0, 140};
  std::vector<uint8_t> b = {128, 100, 250, 10, 0, 100};
  Voice va = Playing(a), vb = Playing(b);
  Voice* voices[] = {&va, &vb};
  uint8_t out[6];
  // Each byte is an offset from silence at 128, summed over voices and clamped to 0..255.
  MixVoices(voices, 2, out, 6);
  // 128 + (a - 128) + (b - 128): 128, 172, 372 -> 255, -108 -> 0, -128 -> 0, 112.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{128, 172, 255, 0, 0, 112}));
}

TEST(SdlSoundMixer, NothingPlayingIsSilence) {
  std::vector<uint8_t> a(8, 255);
  Voice stopped = Playing(a);
  stopped.playing = false;
  // A null slot and a stopped voice both add nothing, and the stopped voice's position stays put.
  Voice* voices[] = {&stopped, nullptr};
  uint8_t out[8];
  MixVoices(voices, 2, out, 8);
  for (uint8_t s : out) EXPECT_EQ(s, 128);
  EXPECT_EQ(stopped.position, 0u);
}

TEST(SdlSoundMixer, OneShotStopsAtItsEndWithSilenceAfter) {
  std::vector<uint8_t> a = {130, 131, 132};
  // Starting at 1 it plays 131 and 132, then stops, resets its position to 0 and pads with
  // silence.
  Voice v = Playing(a, false, 1);
  Voice* voices[] = {&v};
  uint8_t out[5];
  MixVoices(voices, 1, out, 5);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{131, 132, 128, 128, 128}));
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(v.position, 0u);
}

TEST(SdlSoundMixer, LoopWrapsSeamlesslyAndKeepsItsPlace) {
  std::vector<uint8_t> a = {1, 2, 3};
  Voice v = Playing(a, true, 2);
  Voice* voices[] = {&v};
  uint8_t out[7];
  // Starting at 2 the loop plays 3, then wraps to 1 with no gap.
  MixVoices(voices, 1, out, 7);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{3, 1, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(v.playing);
  EXPECT_EQ(v.position, 0u);  // 2 + 7 = 9 = three laps
}

TEST(SdlSoundMixer, LongRequestsSpanInternalChunks) {
  // More frames than the mixer's internal block, with a loop that does not
  // divide it: every output sample must still follow the loop.
  std::vector<uint8_t> a(300);
  // Values are i % 250 so that each fits in a byte.
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i % 250);
  Voice v = Playing(a, true);
  Voice* voices[] = {&v};
  std::vector<uint8_t> out(1500);
  MixVoices(voices, 1, out.data(), out.size());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], a[i % 300]) << i;
  // 1500 is five laps of 300, so the position ends at 0.
  EXPECT_EQ(v.position, 1500u % 300u);
}

TEST(SdlSoundMixer, EmptyVoiceStops) {
  Voice v;
  v.playing = true;
  Voice* voices[] = {&v};
  uint8_t out[4];
  // A voice with no samples stops, and its output stays at silence.
  MixVoices(voices, 1, out, 4);
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(out[3], 128);
}

}  // namespace
}  // namespace platform::sdl
