#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/music.h"

namespace {

// A note cache over plain vectors, for the notes of every song.
class NoteCacheFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int t = 0; t < kTrackCount; ++t) {
      for (int e = 0; e < TrackEventCounts[t]; ++e) Build(TrackEvents[t][e].note);
    }
  }
  void Build(int note) {
    if (note == 0 || cache_[note].samples) return;
    storage_[note].resize(kNoteSampleLength);
    BuildNoteSample(note, storage_[note].data());
    cache_[note] = {storage_[note].data(), kNoteSampleLength};
  }
  // Renders n samples of the given tracks over silence.
  std::vector<uint8_t> Render(std::vector<MusicTrack*> tracks, int n) {
    std::vector<uint8_t> out(n, 128);
    for (MusicTrack* t : tracks) AddTrackSamples(t, cache_, out.data(), n);
    return out;
  }
  NoteCache cache_;
  std::vector<int8_t> storage_[128];
};

TEST(NoteSample, StrikesTwiceAndDecaysLinearly) {
  std::vector<int8_t> s(kNoteSampleLength);
  BuildNoteSample(50, s.data());  // period 151: 75 high, 76 low
  struct Point {
    int index, value;
  };
  const Point points[] = {
      {0, 16},      // full strike
      {75, -15},    // first low sample: -32 * 2681 / 2756 = -31, halved
      {1378, 8},    // half way through the first decay
      {2755, 0},    // died away
      {2756, 16},   // the second strike, at full strength (wave position 38)
      {6890, -8},   // half way through the second decay (wave position 95)
      {11024, 0},   // faded out
  };
  for (const Point& p : points) EXPECT_EQ(s[p.index], p.value) << "sample " << p.index;
  for (int8_t v : s) {
    EXPECT_LE(v, 16);
    EXPECT_GE(v, -16);
  }
}

TEST_F(NoteCacheFixture, LongNoteSoundsHalfASecondThenRests) {
  const MusicEvent events[] = {{50, 40}};
  MusicTrack track{events, 1};
  ASSERT_EQ(EventSamples(40), 13781);
  std::vector<uint8_t> out = Render({&track}, 13781 + 10);
  for (int i = 0; i < 11025; ++i) ASSERT_EQ(out[i], 128 + cache_[50].samples[i]) << i;
  for (int i = 11025; i < 13781; ++i) ASSERT_EQ(out[i], 128) << i;
  // The list loops: the note strikes again.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[13781 + i], 128 + cache_[50].samples[i]) << i;
}

TEST_F(NoteCacheFixture, ShortNoteIsCutAtItsDuration) {
  const MusicEvent events[] = {{84, 8}, {62, 8}};
  MusicTrack track{events, 2};
  std::vector<uint8_t> out = Render({&track}, 2 * 2756);
  for (int i = 0; i < 2756; ++i) ASSERT_EQ(out[i], 128 + cache_[84].samples[i]) << i;
  for (int i = 0; i < 2756; ++i) ASSERT_EQ(out[2756 + i], 128 + cache_[62].samples[i]) << i;
}

TEST_F(NoteCacheFixture, RenderingInPiecesEqualsRenderingAtOnce) {
  MusicTrack whole, pieces;
  SetUpTrack(&whole, 1);
  SetUpTrack(&pieces, 1);
  const int total = 22050 * 20;
  std::vector<uint8_t> a = Render({&whole}, total);
  std::vector<uint8_t> b(total, 128);
  // Odd piece sizes cross event and note boundaries at arbitrary places.
  for (int done = 0, step = 1; done < total; step = step * 7 % 1500 + 1) {
    int n = std::min(step, total - done);
    AddTrackSamples(&pieces, cache_, b.data() + done, n);
    done += n;
  }
  EXPECT_EQ(a, b);
}

TEST_F(NoteCacheFixture, FunkyOpensWithFourSecondsOfBassAlone) {
  MusicTrack bass, melody;
  SetUpTrack(&bass, 0);
  SetUpTrack(&melody, 1);
  const int fourSeconds = 4 * 22050;
  std::vector<uint8_t> mix = Render({&bass, &melody}, fourSeconds + 100);
  // Note 50 for 2756 samples, then for 8268, alternately, without gaps;
  // four times, then three times note 38, and the figure starts again.
  int at = 0;
  while (at < fourSeconds) {
    for (int note : {50, 50, 50, 50, 38, 38, 38}) {
      for (int len : {2756, 8268}) {
        for (int i = 0; i < len && at + i < fourSeconds; ++i) {
          ASSERT_EQ(mix[at + i], 128 + cache_[note].samples[i]) << "sample " << at + i;
        }
        at += len;
      }
    }
  }
  // The melody comes in right after.
  MusicTrack bassAlone;
  SetUpTrack(&bassAlone, 0);
  std::vector<uint8_t> alone = Render({&bassAlone}, fourSeconds + 100);
  EXPECT_NE(std::vector<uint8_t>(mix.begin() + fourSeconds, mix.end()),
            std::vector<uint8_t>(alone.begin() + fourSeconds, alone.end()));
}

TEST_F(NoteCacheFixture, EverySongStaysWithin96And160) {
  for (int song = 0; song < kSongCount; ++song) {
    MusicTrack a, b;
    SetUpTrack(&a, 2 * song);
    SetUpTrack(&b, 2 * song + 1);
    std::vector<uint8_t> mix = Render({&a, &b}, 22050 * 40);
    auto [lo, hi] = std::minmax_element(mix.begin(), mix.end());
    EXPECT_GE(*lo, 96) << "song " << song;
    EXPECT_LE(*hi, 160) << "song " << song;
    EXPECT_LT(*lo, 128) << "song " << song << " is silent";
  }
}

TEST(Songs, TrackLengthsMatchTheirTunes) {
  // Event counts and lengths in samples of the six note lists.
  struct Case {
    int track, events, samples;
  };
  const Case cases[] = {
      {0, 14, 77168}, {1, 52, 385852}, {2, 44, 121264},
      {3, 18, 132294}, {4, 10, 27560}, {5, 2, 27562},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrackEventCounts[c.track], c.events) << "track " << c.track;
    int samples = 0;
    for (int e = 0; e < TrackEventCounts[c.track]; ++e) {
      samples += EventSamples(TrackEvents[c.track][e].duration);
    }
    EXPECT_EQ(samples, c.samples) << "track " << c.track;
  }
}

}  // namespace
