// The sound module on the headless sound device: what the player would hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/music.h"
#include "audio/sound_effects.h"
#include "platform/headless/headless.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "song_reference.h"

namespace {

namespace headless = platform::headless;

class SoundCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Options options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(headless::Start(options, &error)) << error;
    ASSERT_EQ(BootstrapInit(), S_OK);
    // The first window makes the runtime open the sound device.
    ASSERT_EQ(gRuntime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                       reinterpret_cast<void**>(&window_)),
              S_OK);
    ASSERT_EQ(window_->Create(CreateFramed, 100, 100, 640, 480, "capture", 1), S_OK);
    SoundEffectsOn = 1;
    MusicOn = 1;
    ASSERT_EQ(SoundInit(), S_OK);
  }
  void TearDown() override {
    SoundShutdown();
    if (window_) {
      window_->Destroy();
      window_->Release();
    }
    BootstrapShutdown();
    platform::Shutdown();
    SoundEffectsOn = 1;
    MusicOn = 1;
  }
  // Plays on for ms milliseconds, refilling the music once per frame.
  void Play(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 16) {
      headless::AdvanceClock(16);
      MusicTick();
    }
  }
  // The capture from sample `from`, n samples (silence where none was mixed).
  std::vector<uint8_t> Heard(size_t from, size_t n) {
    const std::vector<uint8_t>& mix = headless::MixedAudio();
    std::vector<uint8_t> out(n, 128);
    for (size_t i = 0; i < n && from + i < mix.size(); ++i) out[i] = mix[from + i];
    return out;
  }
  size_t Now() { return size_t(headless::Now()) * 22050 / 1000; }

  IStdWindow* window_ = nullptr;
};

// Distance between rising edges through the silence level.
int RisingEdgePeriod(const std::vector<uint8_t>& s, size_t from, size_t to) {
  std::vector<size_t> edges;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] <= 128 && s[i] > 128) edges.push_back(i);
  }
  if (edges.size() < 3) return 0;
  return int(edges[2] - edges[1]);
}

TEST_F(SoundCapture, FunkyOpensWithItsBassAloneAndPlaysWithoutASeam) {
  headless::AdvanceClock(100);
  const size_t start = Now();
  StartMusic(0);
  Play(4500);
  std::vector<uint8_t> heard = Heard(start, 4 * 22050);
  EXPECT_EQ(heard, ReferenceSong(0, 4 * 22050));
  // Only the bass: note 50 (151-sample periods), then note 38 (302).
  EXPECT_EQ(RisingEdgePeriod(heard, 0, 2756), 151);
  EXPECT_EQ(RisingEdgePeriod(heard, 2756, 11024), 151);
  EXPECT_EQ(RisingEdgePeriod(heard, 44096, 46852), 302);
  auto [lo, hi] = std::minmax_element(heard.begin(), heard.end());
  EXPECT_GE(*lo, 96);
  EXPECT_LE(*hi, 160);
}

TEST_F(SoundCapture, EffectsPlayOverTheMusicUnlessSwitchedOff) {
  const size_t songStart = Now();
  StartMusic(1);
  Play(500);
  SoundEffectsOn = 0;
  PlaySoundEffect(SoundShot);
  const size_t quiet = Now();
  Play(300);
  SoundEffectsOn = 1;
  PlaySoundEffect(SoundExplosion);
  const size_t loud = Now();
  Play(800);

  const int n = 6000;
  std::vector<uint8_t> song = ReferenceSong(1, int(loud - songStart) + n);
  // Effects off: the music alone.
  std::vector<uint8_t> heard = Heard(quiet, n);
  EXPECT_EQ(heard, std::vector<uint8_t>(song.begin() + (quiet - songStart),
                                        song.begin() + (quiet - songStart) + n));
  // Effects on: the explosion added onto the music.
  const uint8_t* blast = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(FindResourceData("SNDX", 1001, &blast, &size), S_OK);
  heard = Heard(loud, n);
  for (int i = 0; i < n; ++i) {
    int expected = 128 + (song[loud - songStart + i] - 128) + (blast[i] - 128);
    ASSERT_EQ(heard[i], std::clamp(expected, 0, 255)) << "sample " << i;
  }
}

}  // namespace
