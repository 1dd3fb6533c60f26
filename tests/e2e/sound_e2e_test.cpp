// A scripted game recorded with --audio-out: the soundtrack from the start
// of the game, a shot for every laser fired, an explosion for every blast,
// and the overheat alarm once the gun locks, each where the trace puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound_effects.h"
#include "runtime/resources.h"
#include "support/e2e.h"
#include "support/trace_reader.h"

namespace {

std::vector<int> Centered(const uint8_t* bytes, size_t n) {
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = bytes[i] - 128;
  return v;
}

std::vector<int> Sample(uint16_t id) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (Failed(FindResourceData("SNDX", id, &data, &size))) return {};
  return Centered(data, size);
}

size_t SampleAt(uint32_t ms) {
  return size_t(ms) * 22050 / 1000;
}

// Explains a capture as the soundtrack plus the three effects, each effect
// one voice that a replay restarts, mixed and clamped as the device does.
// Walking forward, every sample that the sounds so far do not explain must
// be where one or more effects start.
class Decomposition {
 public:
  struct Onset {
    size_t at;
    int effect;
  };
  Decomposition(const std::vector<int>& mix, std::vector<int> music, size_t musicStart,
                std::vector<std::vector<int>> effects)
      : mix_(mix),
        music_(std::move(music)),
        musicStart_(musicStart),
        effects_(std::move(effects)),
        playing_(effects_.size(), kNone) {}

  // Explains [musicStart, end); false with `failedAt` set where it cannot.
  bool Explain(size_t end, size_t* failedAt) {
    for (size_t i = musicStart_; i < end;) {
      if (Model(i) == mix_[i]) {
        ++i;
        continue;
      }
      size_t at = 0;
      if (!FindOnsets(i, end, &at)) {
        *failedAt = i;
        return false;
      }
      i = at;
    }
    return true;
  }
  const std::vector<Onset>& Onsets() const { return onsets_; }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  static constexpr size_t kCheck = 300;  // samples; onsets in later frames come after

  int Model(size_t i) const {
    int v = 128;
    if (i >= musicStart_ && i - musicStart_ < music_.size()) v += music_[i - musicStart_];
    for (size_t e = 0; e < effects_.size(); ++e) {
      if (playing_[e] != kNone && i >= playing_[e] && i - playing_[e] < effects_[e].size()) {
        v += effects_[e][i - playing_[e]];
      }
    }
    return std::clamp(v, 0, 255) - 128;
  }
  bool Matches(size_t from, size_t end) const {
    for (size_t i = from; i < std::min(from + kCheck, end); ++i) {
      if (Model(i) != mix_[i]) return false;
    }
    return true;
  }
  // Some effects start together at one sample at most 3 before `i` (an
  // effect may open on silence).
  bool FindOnsets(size_t i, size_t end, size_t* at) {
    const std::vector<size_t> saved = playing_;
    for (size_t back = 0; back <= 3 && back <= i; ++back) {
      const size_t o = i - back;
      for (unsigned set = 1; set < (1u << effects_.size()); ++set) {
        for (size_t e = 0; e < effects_.size(); ++e) playing_[e] = set >> e & 1 ? o : saved[e];
        if (Matches(o, end)) {
          for (size_t e = 0; e < effects_.size(); ++e) {
            if (set >> e & 1) onsets_.push_back({o, int(e)});
          }
          *at = o;
          return true;
        }
      }
    }
    playing_ = saved;
    return false;
  }

  const std::vector<int>& mix_;
  std::vector<int> music_;
  size_t musicStart_;
  std::vector<std::vector<int>> effects_;
  std::vector<size_t> playing_;
  std::vector<Onset> onsets_;
};

// Song 0 as the sequencer renders it, n samples around silence.
std::vector<int> Soundtrack(size_t n) {
  NoteCache cache;
  std::vector<std::vector<int8_t>> notes(128);
  for (int t = 0; t < 2; ++t) {
    for (int e = 0; e < TrackEventCounts[t]; ++e) {
      const int note = TrackEvents[t][e].note;
      if (note == 0 || !notes[note].empty()) continue;
      notes[note].resize(kNoteSampleLength);
      BuildNoteSample(note, notes[note].data());
      cache[note] = {notes[note].data(), kNoteSampleLength};
    }
  }
  MusicTrack bass, melody;
  SetUpTrack(&bass, 0);
  SetUpTrack(&melody, 1);
  std::vector<uint8_t> song(n, 128);
  AddTrackSamples(&bass, cache, song.data(), int32_t(n));
  AddTrackSamples(&melody, cache, song.data(), int32_t(n));
  return Centered(song.data(), n);
}

TEST(SoundEndToEnd, EffectsAndSoundtrackAreHeardWhenTheGameMakesThem) {
  e2e::TempDir dir;
  const std::string store = dir.File("config/zentrova/Software/Shareware/Zentrova/1.2");
  std::filesystem::create_directories(store);
  ASSERT_TRUE(e2e::WriteFile(store + "/Data", e2e::WindowedSettingsRecord()));

  // NEW GAME without the introduction, the ship at the right edge, then fire
  // as fast as the gun lets it until it overheats.
  std::string script =
      "500 key down SHIFT\n520 key down SPACE\n600 key up SPACE\n620 key up SHIFT\n"
      "1000 mouse move 620 470\n";
  for (int t = 3600; t < 12000; t += 60) {
    script += std::to_string(t) + " mouse down\n" + std::to_string(t + 25) + " mouse up\n";
  }
  script += "14000 close\n";
  e2e::RunResult run = e2e::RunHeadless(
      dir, script, {"--audio-out", dir.File("game.wav"), "--trace", dir.File("trace.jsonl")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Wav wav = e2e::ReadWav(dir.File("game.wav"));
  ASSERT_TRUE(wav.ok);
  ASSERT_EQ(wav.sampleRate, 22050u);
  ASSERT_EQ(wav.bitsPerSample, 8);
  const std::vector<int> mix = Centered(wav.samples.data(), wav.samples.size());
  const std::vector<TraceLine> trace = ReadTrace(dir.File("trace.jsonl"));
  ASSERT_FALSE(trace.empty());

  std::vector<uint8_t> beepBytes(kBeepLength);
  RenderNote(beepBytes.data(), kBeepLength, kBeepNote);
  const std::vector<std::vector<int>> effects = {Sample(1001), Sample(1000),
                                                 Centered(beepBytes.data(), kBeepLength)};
  ASSERT_FALSE(effects[SoundExplosion].empty());
  ASSERT_FALSE(effects[SoundShot].empty());

  // The soundtrack starts with the game, in its first frames.
  size_t musicStart = 0;
  while (musicStart < mix.size() && mix[musicStart] == 0) ++musicStart;
  ASSERT_LT(musicStart, mix.size()) << "nothing was heard";
  EXPECT_LE(musicStart, SampleAt(trace.front().ms));
  EXPECT_GE(musicStart, SampleAt(520)) << "music before SPACE was pressed";

  // Everything heard until the last frame of play is the soundtrack without
  // a seam plus effects started at single samples.
  const size_t end = std::min(mix.size(), SampleAt(trace.back().ms));
  Decomposition sounds(mix, Soundtrack(end - musicStart), musicStart, effects);
  size_t failedAt = 0;
  ASSERT_TRUE(sounds.Explain(end, &failedAt))
      << "unexplained sound at " << failedAt * 1000 / 22050 << " ms";

  // Each effect where the game made it: shots where a laser appears, blasts
  // where an enemy dies, the alarm only while the gun is locked.
  auto frameOf = [&](size_t at) {
    size_t f = 0;
    // A frame's update runs after the previous frame was presented: the
    // sound belongs to the first frame presented after it started.
    while (f + 1 < trace.size() && SampleAt(trace[f].ms) <= at) ++f;
    return f;
  };
  int shots = 0, blasts = 0, alarms = 0;
  size_t lastAlarm = 0;
  for (const auto& onset : sounds.Onsets()) {
    const size_t f = frameOf(onset.at);
    ASSERT_GT(f, 0u);
    const TraceLine& was = trace[f - 1];
    const TraceLine& is = trace[f];
    switch (onset.effect) {
      case SoundShot:
        ++shots;
        EXPECT_TRUE(is.lasers > was.lasers || is.score > was.score)
            << "a shot without a laser at " << is.ms << " ms";
        EXPECT_LT(was.gun, 40) << "a shot from a locked gun at " << is.ms << " ms";
        break;
      case SoundExplosion:
        ++blasts;
        EXPECT_GT(is.score, was.score) << "a blast without a kill at " << is.ms << " ms";
        break;
      case SoundBeep:
        ++alarms;
        EXPECT_EQ(is.gun, 40) << "an alarm from a gun that is not locked at " << is.ms << " ms";
        if (lastAlarm) {
          EXPECT_NEAR(double(onset.at - lastAlarm), 32 * 22050 / 60.0, 400);
        }
        lastAlarm = onset.at;
        break;
    }
  }
  // And no laser or kill of the trace went unheard.
  int lasersFired = 0, kills = 0;
  for (size_t f = 1; f < trace.size(); ++f) {
    lasersFired += trace[f].lasers > trace[f - 1].lasers;
    kills += trace[f].score > trace[f - 1].score;
  }
  EXPECT_GE(shots, lasersFired);
  EXPECT_EQ(blasts, kills);
  EXPECT_GT(kills, 0);
  EXPECT_GT(alarms, 1) << "the gun never overheated, or its alarm was not heard";
}

// The options file's volumes: with the music at 0 the game is silent until
// the first shot, which sounds at the effects volume.
TEST(SoundEndToEnd, VolumeOptionsScaleTheMix) {
  const std::vector<int> shot = Sample(1000);
  ASSERT_FALSE(shot.empty());
  size_t shotStart = 0;
  while (shotStart < shot.size() && shot[shotStart] == 0) ++shotStart;
  ASSERT_LT(shotStart + 100, shot.size());
  for (int volume : {100, 50}) {
    e2e::TempDir dir;
    const std::string config = dir.File("config/zentrova");
    std::filesystem::create_directories(config + "/Software/Shareware/Zentrova/1.2");
    ASSERT_TRUE(e2e::WriteFile(config + "/Software/Shareware/Zentrova/1.2/Data",
                               e2e::WindowedSettingsRecord()));
    ASSERT_TRUE(e2e::WriteFile(config + "/zentrova.conf",
                               "music_volume = 0\neffects_volume = " + std::to_string(volume) +
                                   "\n"));
    e2e::RunResult run = e2e::RunHeadless(
        dir,
        "500 key down SHIFT\n520 key down SPACE\n600 key up SPACE\n620 key up SHIFT\n"
        "3600 mouse down\n3625 mouse up\n4200 close\n",
        {"--audio-out", dir.File("game.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    e2e::Wav wav = e2e::ReadWav(dir.File("game.wav"));
    ASSERT_TRUE(wav.ok);
    size_t first = 0;
    while (first < wav.samples.size() && wav.samples[first] == 128) ++first;
    ASSERT_LT(first + 100, wav.samples.size()) << "the shot was not heard at " << volume;
    EXPECT_GE(first, SampleAt(3600)) << "sound before the first shot at " << volume;
    for (size_t k = 0; k < 100; ++k) {
      const int expected = 128 + shot[shotStart + k] * volume / 100;
      ASSERT_EQ(wav.samples[first + k], expected) << "sample " << k << " at " << volume;
    }
  }
}

}  // namespace
