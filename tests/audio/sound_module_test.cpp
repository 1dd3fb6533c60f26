#include <gtest/gtest.h>

#include <vector>

#include "audio/music.h"
#include "audio/sound_effects.h"
#include "settings/settings.h"
#include "song_reference.h"
#include "sound_fakes.h"

namespace {

using fakes::Write;

std::vector<uint8_t> Resource(const char* type, uint16_t id) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (Failed(FindResourceData(type, id, &data, &size))) return {};
  return std::vector<uint8_t>(data, data + size);
}

class SoundModule : public fakes::SoundModuleTest {
 protected:
  void SetUp() override {
    SoundModuleTest::SetUp();
    SoundEffectsOn = 1;
    MusicOn = 1;
  }
  void TearDown() override {
    if (started_) SoundShutdown();
    SoundEffectsOn = 1;
    MusicOn = 1;
    OverrideResourceTable(nullptr, 0);
    SoundModuleTest::TearDown();
  }
  void Start() {
    ASSERT_EQ(SoundInit(), S_OK);
    started_ = true;
  }
  fakes::Buffer* Stream() { return sound.buffers.back(); }  // made after the effects
  bool started_ = false;
};

TEST_F(SoundModule, InitMakesThreeEffectsThenASilentStreamWithTheSongsStart) {
  Start();
  ASSERT_EQ(sound.buffers.size(), 4u);
  EXPECT_EQ(sound.buffers[SoundExplosion]->data, Resource("SNDX", 1001));
  EXPECT_EQ(sound.buffers[SoundShot]->data, Resource("SNDX", 1000));
  std::vector<uint8_t> beep(kBeepLength);
  RenderNote(beep.data(), kBeepLength, kBeepNote);
  EXPECT_EQ(sound.buffers[SoundBeep]->data, beep);

  // The stream: song 0's first second written, the second still silent.
  ASSERT_EQ(Stream()->data.size(), kStreamLength);
  std::vector<uint8_t> first(Stream()->data.begin(), Stream()->data.begin() + 22050);
  EXPECT_EQ(first, ReferenceSong(0, 22050));
  for (uint32_t i = 22050; i < kStreamLength; ++i) ASSERT_EQ(Stream()->data[i], 128) << i;
  EXPECT_EQ(Music.cursor, 22050u);
  EXPECT_FALSE(Stream()->playing);

  SoundShutdown();
  started_ = false;
  EXPECT_EQ(sound.released, 4);
  EXPECT_EQ(memory.live, 0) << "blocks left after shutdown";
}

TEST_F(SoundModule, MissingSamplesLeaveSilentSlotsAndNoMixBlockStopsStartUp) {
  const ResourceEntry none[] = {{"NONE", 1, nullptr, 0}};
  OverrideResourceTable(none, 1);
  Start();
  EXPECT_EQ(SoundEffectBuffers[SoundExplosion], nullptr);
  EXPECT_EQ(SoundEffectBuffers[SoundShot], nullptr);
  ASSERT_NE(SoundEffectBuffers[SoundBeep], nullptr);
  PlaySoundEffect(SoundShot);  // nothing to play: no effect, no crash
  EXPECT_TRUE(sound.starts.empty());
  SoundShutdown();
  started_ = false;

  sound.buffers.clear();
  sound.starts.clear();
  memory.failAllocs = 2;  // the beep and then the mix block
  EXPECT_EQ(SoundInit(), E_FAIL);
  EXPECT_EQ(SoundEffectBuffers[SoundBeep], nullptr);
}

TEST_F(SoundModule, EffectsFollowTheirSettingAndRestartWhenReplayed) {
  Start();
  SoundEffectsOn = 0;
  StartMusic(0);
  for (int e = 0; e < kSoundEffectCount; ++e) PlaySoundEffect(e);
  ASSERT_EQ(sound.starts.size(), 1u) << "only the music may start";
  EXPECT_EQ(sound.starts[0], Stream());
  EXPECT_TRUE(Stream()->looping);

  SoundEffectsOn = 1;
  PlaySoundEffect(SoundShot);
  sound.buffers[SoundShot]->play = 9000;  // half way through
  PlaySoundEffect(SoundShot);
  ASSERT_EQ(sound.starts.size(), 3u);
  EXPECT_EQ(sound.starts[2], sound.buffers[SoundShot]);
  EXPECT_EQ(sound.buffers[SoundShot]->play, 0u) << "a replay starts from the beginning";
  EXPECT_FALSE(sound.buffers[SoundShot]->looping);
}

TEST_F(SoundModule, MusicOffStartsNothingAndTicksStayHarmless) {
  Start();
  MusicOn = 0;
  sound.writes.clear();
  StartMusic(0);
  EXPECT_TRUE(sound.starts.empty());
  EXPECT_FALSE(Stream()->playing);
  MusicTick();  // the position stands at 0: one catch-up of the second half
  MusicTick();
  for (const Write& w : sound.writes) EXPECT_EQ(w.buffer, Stream());
  const size_t afterCatchUp = sound.writes.size();
  MusicTick();
  EXPECT_EQ(sound.writes.size(), afterCatchUp);
}

TEST_F(SoundModule, TicksRefillBehindThePlayPosition) {
  Start();
  StartMusic(0);
  sound.writes.clear();
  fakes::Buffer* s = Stream();

  // The first tick after a start finds the position behind the cursor and
  // fills the rest of the stream, then its start: two pieces.
  s->play = 1000;
  MusicTick();
  EXPECT_EQ(sound.writes, (std::vector<Write>{{s, 22050, 22050}, {s, 0, 1000}}));
  EXPECT_EQ(Music.cursor, 1000u);

  // 1024 new samples or fewer: nothing is written and the cursor stays.
  sound.writes.clear();
  s->play = 2024;
  MusicTick();
  EXPECT_TRUE(sound.writes.empty());
  EXPECT_EQ(Music.cursor, 1000u);
  s->play = 2025;
  MusicTick();
  EXPECT_EQ(sound.writes, (std::vector<Write>{{s, 1000, 1025}}));

  // Past the end: up to the end, then from the start.
  sound.writes.clear();
  s->play = 43000;
  MusicTick();
  s->play = 500;
  MusicTick();
  EXPECT_EQ(sound.writes,
            (std::vector<Write>{{s, 2025, 40975}, {s, 43000, 1100}, {s, 0, 500}}));
  // Wrapped exactly onto the start: one piece.
  sound.writes.clear();
  s->play = 0;
  MusicTick();
  EXPECT_EQ(sound.writes, (std::vector<Write>{{s, 500, 43600}}));
  EXPECT_EQ(Music.cursor, 0u);

  // What was written is the song without a seam: three buffer lengths of
  // it so far, the last two seconds of them in the stream now.
  std::vector<uint8_t> song = ReferenceSong(0, 3 * 44100);
  EXPECT_EQ(s->data, std::vector<uint8_t>(song.begin() + 2 * 44100, song.end()));
}

TEST_F(SoundModule, StartRestartsTheSongAndStopHaltsTheStream) {
  Start();
  StartMusic(1);
  Stream()->play = 30000;
  MusicTick();
  StopMusic();
  EXPECT_FALSE(Stream()->playing);
  StartMusic(1);  // resuming after a pause begins the tune again
  EXPECT_TRUE(Stream()->playing);
  EXPECT_EQ(Stream()->play, 0u);
  std::vector<uint8_t> first(Stream()->data.begin(), Stream()->data.begin() + 22050);
  EXPECT_EQ(first, ReferenceSong(1, 22050));

  sound.writes.clear();
  sound.failPositions = true;
  MusicTick();
  EXPECT_TRUE(sound.writes.empty());
}

}  // namespace
