// The SDL backend's mixing callback, called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/sound/sound_mixer.h"

namespace platform {
namespace {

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
  MixVoices(voices, 2, out, 6);
  // 128 + (a - 128) + (b - 128): 128, 172, 372 -> 255, -108 -> 0, -128 -> 0, 112.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{128, 172, 255, 0, 0, 112}));
}

TEST(SdlSoundMixer, NothingPlayingIsSilence) {
  std::vector<uint8_t> a(8, 255);
  Voice stopped = Playing(a);
  stopped.playing = false;
  Voice* voices[] = {&stopped, nullptr};
  uint8_t out[8];
  MixVoices(voices, 2, out, 8);
  for (uint8_t s : out) EXPECT_EQ(s, 128);
  EXPECT_EQ(stopped.position, 0u);
}

TEST(SdlSoundMixer, OneShotStopsAtItsEndWithSilenceAfter) {
  std::vector<uint8_t> a = {130, 131, 132};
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
  MixVoices(voices, 1, out, 7);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{3, 1, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(v.playing);
  EXPECT_EQ(v.position, 0u);  // 2 + 7 = 9 = three laps
}

TEST(SdlSoundMixer, LongRequestsSpanInternalChunks) {
  // More frames than the mixer's internal block, with a loop that does not
  // divide it: every output sample must still follow the loop.
  std::vector<uint8_t> a(300);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i % 250);
  Voice v = Playing(a, true);
  Voice* voices[] = {&v};
  std::vector<uint8_t> out(1500);
  MixVoices(voices, 1, out.data(), out.size());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], a[i % 300]) << i;
  EXPECT_EQ(v.position, 1500u % 300u);
}

// Many voices at once take another summing path: same arithmetic, including
// a sum far beyond 16 bits that must still clamp.
TEST(SdlSoundMixer, HundredsOfVoicesMixTheSame) {
  std::vector<uint8_t> loud(40, 255), quiet(25, 1);
  for (size_t count : {4u, 256u, 300u}) {
    std::vector<Voice> voices;
    for (size_t i = 0; i < count; ++i) voices.push_back(Playing(i % 2 ? loud : quiet, i % 3 == 0));
    std::vector<Voice*> pointers;
    for (Voice& v : voices) pointers.push_back(&v);
    std::vector<uint8_t> out(60);
    MixVoices(pointers.data(), pointers.size(), out.data(), out.size());
    for (size_t f = 0; f < out.size(); ++f) {
      int64_t sum = 128;
      for (size_t i = 0; i < count; ++i) {
        const std::vector<uint8_t>& s = i % 2 ? loud : quiet;
        bool looping = i % 3 == 0;
        if (f < s.size() || looping) sum += s[f % s.size()] - 128;
      }
      ASSERT_EQ(out[f], std::clamp<int64_t>(sum, 0, 255)) << count << " voices, frame " << f;
    }
    EXPECT_EQ(voices[1].playing, false);  // 40 samples, not looping: done
    EXPECT_EQ(voices[3].position, 60u % 40u);  // looping
  }
}

// Voices turned down by the volume options scale their distance from
// silence, in both summing paths; full volume stays the exact sum.
TEST(SdlSoundMixer, VoicesMixAtTheirVolume) {
  // Effects at +2 turned down to half cancel music at -1: silence, however
  // many voices; at full volume they would add up to the top of the range.
  std::vector<uint8_t> effect(64, 130), music(64, 127);
  for (size_t count : {2u, 300u}) {
    std::vector<Voice> voices;
    for (size_t i = 0; i < count; ++i) {
      voices.push_back(Playing(i % 2 ? music : effect, i % 2 == 1));
      voices.back().volume = i % 2 ? 100 : 50;
    }
    std::vector<Voice*> pointers;
    for (Voice& v : voices) pointers.push_back(&v);
    std::vector<uint8_t> out(64);
    MixVoices(pointers.data(), pointers.size(), out.data(), out.size());
    for (uint8_t o : out) ASSERT_EQ(o, 128) << count << " voices";
  }
  std::vector<uint8_t> odd = {255, 0, 129, 127};
  Voice half = Playing(odd);
  half.volume = 50;
  Voice* one[] = {&half};
  uint8_t out[4];
  MixVoices(one, 1, out, 4);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{191, 64, 128, 128}));
}

TEST(SdlSoundMixer, EmptyVoiceStops) {
  Voice v;
  v.playing = true;
  Voice* voices[] = {&v};
  uint8_t out[4];
  MixVoices(voices, 1, out, 4);
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(out[3], 128);
}

// While the device is gone, time goes on for the effects (one that started
// then must not burst out when it is back) but not for the music.
TEST(SdlSoundMixer, SkippedTimeEndsOneShotsAndKeepsLoopsInPlace) {
  std::vector<uint8_t> a(100, 200);
  struct Case {
    const char* what;
    bool looping, playing;
    uint32_t position;
    size_t skip;
    bool playingAfter;
    uint32_t positionAfter;
  };
  const Case cases[] = {
      {"one-shot moves on", false, true, 10, 50, true, 60},
      {"one-shot ends exactly", false, true, 10, 90, false, 0},
      {"one-shot ends early in the gap", false, true, 10, 100000, false, 0},
      {"loop keeps its place", true, true, 10, 100000, true, 10},
      {"stopped voice stays", false, false, 10, 50, false, 10},
  };
  for (const Case& c : cases) {
    Voice v = Playing(a, c.looping, c.position);
    v.playing = c.playing;
    Voice* voices[] = {&v, nullptr};
    SkipOneShots(voices, 2, c.skip);
    EXPECT_EQ(v.playing, c.playingAfter) << c.what;
    EXPECT_EQ(v.position, c.positionAfter) << c.what;
  }
}

}  // namespace
}  // namespace platform
