// The virtual sound device: positions, looping, locking, the mix and its WAV.
#include <cstring>
#include <filesystem>

#include "platform/backend.h"
#include "platform/headless/headless_fixture.h"
#include "support/e2e.h"

namespace hl = platform::headless;
using namespace testing_headless;

namespace {

// Fixture owning a sound device for the test. TearDown releases whichever device dev_ holds at the
// end.
class SoundTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_EQ(Os().Audio().CreateSoundDevice(&dev_), S_OK);
  }
  void TearDown() override {
    dev_->Release();
    HeadlessTest::TearDown();
  }
  // The buffer is exactly as long as samples and is filled from offset 0.
  platform::SoundBufferObject* Buffer(const std::vector<uint8_t>& samples) {
    platform::SoundBufferObject* b = nullptr;
    EXPECT_EQ(dev_->CreateBuffer(static_cast<uint32_t>(samples.size()), &b), S_OK);
    Write(b, 0, samples);
    return b;
  }
  // Lock may split a region that wraps past the buffer's end. The first n1 bytes go to p1 and the
  // rest, when p2 is set, to its n2 bytes.
  void Write(platform::SoundBufferObject* b, uint32_t offset, const std::vector<uint8_t>& data) {
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(offset, static_cast<uint32_t>(data.size()), &p1, &n1, &p2, &n2), S_OK);
    std::memcpy(p1, data.data(), n1);
    if (p2) std::memcpy(p2, data.data() + n1, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
  }
  uint32_t PlayPos(platform::SoundBufferObject* b) {
    uint32_t play, write;
    b->GetCurrentPosition(&play, &write);
    return play;
  }

  platform::SoundDevice* dev_ = nullptr;
};

TEST_F(SoundTest, PlayPositionAdvances22050SamplesPerSecond) {
  // One second at 22050 samples per second moves the play cursor to 22050 of 44100. After 2500 ms
  // it is at 55125 - 44100 = 11025. Once stopped, the play and write cursors are equal and no
  // longer move.
  platform::SoundBufferObject* b = Buffer(std::vector<uint8_t>(44100, 128));
  b->Play(platform::kPlayLooping);
  hl::AdvanceClock(1000);
  EXPECT_EQ(PlayPos(b), 22050u);
  uint32_t play, write;
  b->GetCurrentPosition(&play, &write);
  EXPECT_GT(write, play);  // the write cursor runs ahead while playing
  hl::AdvanceClock(1500);  // 2.5 s: wrapped once
  EXPECT_EQ(PlayPos(b), 11025u);
  b->Stop();
  hl::AdvanceClock(1000);
  EXPECT_EQ(PlayPos(b), 11025u);  // stopped buffers stand still
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(write, play);
  b->SetCurrentPosition(0);
  EXPECT_EQ(PlayPos(b), 0u);
  // Positions run from 0 to size - 1, so 44100 is refused.
  EXPECT_EQ(b->SetCurrentPosition(44100), platform::kErrInvalidArg);
  b->Release();
}

TEST_F(SoundTest, LockHandsOutTwoPiecesWhenTheRegionWraps) {
  platform::SoundBufferObject* b = Buffer(std::vector<uint8_t>(44100, 128));
  void *p1, *p2;
  uint32_t n1, n2;
  // 1000 bytes at 44000 in a 44100-byte buffer give 100 bytes at the end and 900 from the start,
  // so p2 is the buffer start and p1 lies 44000 past it.
  ASSERT_EQ(b->Lock(44000, 1000, &p1, &n1, &p2, &n2), S_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 900u);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 44000);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
  ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2), S_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  // An offset at or past the size and a length over the size are refused. p1 is now the buffer
  // start, so 100 bytes from 44050 run past 44100 and Unlock refuses them.
  EXPECT_EQ(b->Lock(44100, 1, &p1, &n1, &p2, &n2), platform::kErrInvalidArg);
  EXPECT_EQ(b->Lock(0, 44101, &p1, &n1, &p2, &n2), platform::kErrInvalidArg);
  EXPECT_EQ(b->Unlock(static_cast<uint8_t*>(p1) + 44050, 100, nullptr, 0), platform::kErrInvalidArg);
  b->Release();
}

TEST_F(SoundTest, MixSumsPlayingBuffersAroundSilenceAndClamps) {
  // At 22050 Hz, 10 ms is 220 samples (220.5 truncated), all at the silent value 128.
  hl::AdvanceClock(10);  // 220 samples of silence before anything plays
  platform::SoundBufferObject* a = Buffer(std::vector<uint8_t>(441, 200));  // 20 ms, once
  platform::SoundBufferObject* b = Buffer({100, 30});                        // looping
  a->Play(0);
  b->Play(platform::kPlayLooping);
  hl::AdvanceClock(40);
  const std::vector<uint8_t>& mix = hl::MixedAudio();
  ASSERT_EQ(mix.size(), 50u * 22050 / 1000);
  EXPECT_EQ(mix[0], 128);
  EXPECT_EQ(mix[219], 128);
  // Each playing buffer adds its offset from 128. a adds 72, and b alternates 100 (-28) and 30
  // (-98), giving 172 then 102. a's 441 samples end after index 660, so index 661 has b alone at
  // its 30. The whole mix is 50 * 22050 / 1000 = 1102 samples.
  EXPECT_EQ(mix[220], 128 + 72 - 28);  // 172
  EXPECT_EQ(mix[221], 128 + 72 - 98);  // 102
  EXPECT_EQ(mix[220 + 440], 172);
  EXPECT_EQ(mix[220 + 441], 30);  // the one-shot buffer has ended
  EXPECT_EQ(mix[220 + 442], 100);
  uint32_t play, write;
  a->GetCurrentPosition(&play, &write);
  // A one-shot buffer that has finished rewinds its play cursor to 0.
  EXPECT_EQ(play, 0u);

  // Loud buffers clamp at the ends of the range.
  platform::SoundBufferObject* loud = Buffer(std::vector<uint8_t>(100, 255));
  platform::SoundBufferObject* loud2 = Buffer(std::vector<uint8_t>(100, 250));
  b->Stop();
  loud->Play(0);
  loud2->Play(0);
  hl::AdvanceClock(1);
  // 128 + 127 + 122 = 377 clamps to 255. For 0 and 5, 128 - 128 - 123 clamps to 0.
  EXPECT_EQ(hl::MixedAudio().back(), 255);
  platform::SoundBufferObject* low = Buffer(std::vector<uint8_t>(100, 0));
  platform::SoundBufferObject* low2 = Buffer(std::vector<uint8_t>(100, 5));
  loud->Stop();
  loud2->Stop();
  low->Play(0);
  low2->Play(0);
  hl::AdvanceClock(1);
  EXPECT_EQ(hl::MixedAudio().back(), 0);
  for (auto* x : {a, b, loud, loud2, low, low2}) x->Release();
}

TEST_F(SoundTest, VolumeOptionsScaleEffectsAndTheLoopingMusicApart) {
  // dev_ is released before Restart and recreated afterwards, so TearDown releases the new device.
  dev_->Release();
  platform::Options options;
  options.port.effectsVolume = 50;
  options.port.musicVolume = 25;
  Restart(options);
  ASSERT_EQ(Os().Audio().CreateSoundDevice(&dev_), S_OK);
  platform::SoundBufferObject* effect = Buffer(std::vector<uint8_t>(441, 200));  // +72
  platform::SoundBufferObject* music = Buffer({28, 228});                        // -100, +100
  effect->Play(0);
  music->Play(platform::kPlayLooping);
  hl::AdvanceClock(30);
  const std::vector<uint8_t>& mix = hl::MixedAudio();
  // The one-shot buffer is scaled by effectsVolume and the looping one by musicVolume. The
  // effect's +72 at 50% gives +36, and the looping ±100 at 25% gives ±25.
  EXPECT_EQ(mix[0], 128 + 36 - 25);
  EXPECT_EQ(mix[1], 128 + 36 + 25);
  EXPECT_EQ(mix[441], 128 + 25);  // the effect has ended, the music plays on
  EXPECT_EQ(mix[442], 128 - 25);
  effect->Release();
  music->Release();
}

TEST_F(SoundTest, StartingAgainRestartsFromThePositionSet) {
  platform::SoundBufferObject* b = Buffer({10, 20, 30, 40});
  b->Play(0);
  // Advancing by 0 adds no samples, so start is the mix length before anything plays.
  hl::AdvanceClock(0);
  size_t start = hl::MixedAudio().size();
  // 1 ms is 22 samples; the buffer of 4 plays once.
  hl::AdvanceClock(1);
  const auto& mix = hl::MixedAudio();
  EXPECT_EQ(std::vector<uint8_t>(mix.begin() + start, mix.begin() + start + 5),
            (std::vector<uint8_t>{10, 20, 30, 40, 128}));
  b->SetCurrentPosition(2);
  b->Play(0);
  hl::AdvanceClock(1);
  // The total mix is time * 22050 / 1000 samples, so the second millisecond starts at start + 22.
  // After the position is set to 2 and Play is called again, it begins with 30 and 40.
  size_t at = start + 22;
  EXPECT_EQ(std::vector<uint8_t>(hl::MixedAudio().begin() + at, hl::MixedAudio().begin() + at + 3),
            (std::vector<uint8_t>{30, 40, 128}));
  b->Release();
}

TEST_F(SoundTest, WavHoldsTheWholeRunsMix) {
  platform::SoundBufferObject* b = Buffer(std::vector<uint8_t>(22050, 140));
  b->Play(0);
  hl::AdvanceClock(2000);
  e2e::TempDir dir;
  std::string error;
  ASSERT_TRUE(hl::WriteWav(dir.File("out.wav"), &error)) << error;
  std::string bytes = e2e::ReadFile(dir.File("out.wav"));
  // 2000 ms give 44100 mono 8-bit samples at 22050 Hz: a 44-byte header plus one byte per sample.
  // The one-shot buffer fills the first 22050 samples and silence follows.
  ASSERT_EQ(bytes.size(), 44u + 44100u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  e2e::Wav wav = e2e::ReadWav(dir.File("out.wav"));
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.sampleRate, 22050u);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bitsPerSample, 8);
  ASSERT_EQ(wav.samples.size(), 44100u);
  EXPECT_EQ(wav.samples[0], 140);
  EXPECT_EQ(wav.samples[22049], 140);
  EXPECT_EQ(wav.samples[22050], 128);
  // A path in a missing folder cannot be written.
  EXPECT_FALSE(hl::WriteWav(dir.File("missing/out.wav"), &error));
  b->Release();
}

TEST_F(SoundTest, ReleasedBufferFallsSilent) {
  platform::SoundBufferObject* b = Buffer(std::vector<uint8_t>(1000, 0));
  b->Play(platform::kPlayLooping);
  hl::AdvanceClock(1);
  b->Release();
  hl::AdvanceClock(1);
  // A released buffer adds nothing, so the last sample is silence even though it was looping.
  EXPECT_EQ(hl::MixedAudio().back(), 128);
  platform::SoundBufferObject* none = nullptr;
  // A zero-length buffer is refused.
  EXPECT_EQ(dev_->CreateBuffer(0, &none), platform::kErrInvalidArg);
}

TEST_F(SoundTest, TheWavIsWrittenWhileTheSoundIsMixed) {
  e2e::TempDir dir;
  std::string error;
  // StreamAudioOut writes samples to the file while the clock advances. At 10 s, 220500 samples
  // have been mixed, and at 10005 ms the total is 220610.
  ASSERT_TRUE(hl::StreamAudioOut(dir.File("a.wav"), &error)) << error;
  platform::SoundBufferObject* b = Buffer({100, 30, 250});
  b->Play(platform::kPlayLooping);
  hl::AdvanceClock(10000);
  // Most of the 220500 samples are in the file already, not in memory.
  EXPECT_GT(std::filesystem::file_size(dir.File("a.wav")), 150000u);
  b->Stop();
  hl::AdvanceClock(5);
  ASSERT_TRUE(hl::FinishOutputs(&error)) << error;
  e2e::Wav wav = e2e::ReadWav(dir.File("a.wav"));
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.sampleRate, 22050u);
  EXPECT_EQ(wav.samples.size(), 10005u * 22050 / 1000);
  // After FinishOutputs, the file's samples equal the whole mix.
  EXPECT_EQ(wav.samples, hl::MixedAudio());
  b->Release();
}

// A run from the command line keeps no mix in memory, however long it runs.
TEST_F(SoundTest, ACommandLineRunKeepsNoMix) {
  dev_->Release();
  // Shutdown removes the fixture's backend before the headless one is installed. The large
  // maxFrames keeps the run from ending during the 2000 ms.
  platform::Shutdown();
  std::string error;
  platform::Options o;
  o.headless = true;
  o.maxFrames = 1000000;
  std::unique_ptr<platform::Backend> run = hl::Create(o, &error);
  ASSERT_TRUE(run) << error;
  platform::Install(std::move(run));
  ASSERT_EQ(Os().Audio().CreateSoundDevice(&dev_), S_OK);
  platform::SoundBufferObject* b = Buffer({100, 30});
  b->Play(platform::kPlayLooping);
  hl::AdvanceClock(2000);
  EXPECT_TRUE(hl::MixedAudio().empty());
  // 2000 ms is 44100 samples, and 44100 mod 2 is 0 for the 2-sample looping buffer.
  EXPECT_EQ(PlayPos(b), (2000u * 22050 / 1000) % 2);  // the buffer still plays
  b->Release();
}

// The WAV format's sizes are 32-bit: a mix that would pass them is refused,
// and a file that cannot be written fails the output.
TEST_F(SoundTest, AWavThatCannotBeWrittenFailsTheOutput) {
  struct Case {
    const char* name;
    const char* file;  // in a scratch folder unless absolute
    uint64_t maxSamples;
    const char* message;
  };
  // With maxSamples 1000, streaming stops at 1000 samples and FinishOutputs reports the limit.
  // /dev/full accepts the open but fails the writes. Only the file in the scratch folder is read
  // back as a WAV.
  const Case cases[] = {
      {"past the size limit", "big.wav", 1000, "4 GiB limit"},
      {"a full disk", "/dev/full", 0xFFFFFFFFull - 37, "No space left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    const std::string path = c.file[0] == '/' ? c.file : dir.File(c.file);
    std::string error;
    ASSERT_TRUE(hl::StreamAudioOut(path, &error, c.maxSamples)) << error;
    platform::SoundBufferObject* b = Buffer({100, 30});
    b->Play(platform::kPlayLooping);
    hl::AdvanceClock(5000);
    b->Release();
    EXPECT_FALSE(hl::FinishOutputs(&error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    if (c.file[0] != '/') {
      e2e::Wav wav = e2e::ReadWav(path);  // what fitted is still a valid file
      ASSERT_TRUE(wav.ok);
      EXPECT_LE(wav.samples.size(), c.maxSamples);
    }
  }
}

}  // namespace
