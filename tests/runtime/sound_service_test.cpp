/*
 * Tests the runtime's sound service through the ISoundService interface, which the fixture queries
 * from the runtime after MakeWindow has opened a window. Opening that window is what brings up the
 * sound device. Each test creates buffers with CreateSound, reads them back through Contents and
 * hands them back with ReleaseSound.
 */
#include "runtime/runtime_fixture.h"

namespace {

using rt::Query;
namespace hl = platform::headless;

class Sound : public rt::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MakeWindow();  // the first window brings the sound device
    sound = Query<ISoundService>(runtime, IID_ISoundService);
  }
  void TearDown() override {
    SafeRelease(sound);
    RuntimeTest::TearDown();
  }
  // Locks from offset 0 for the whole size but copies only the first region. The second region is
  // unlocked without being read, so this helper relies on a whole-buffer lock returning everything
  // in the first part.
  static std::vector<uint8_t> Contents(SoundBuffer buffer) {
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0, secondSize = 0;
    uint32_t size = buffer->Size();
    EXPECT_EQ(buffer->Lock(0, size, &first, &firstSize, &second, &secondSize), 0);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(first),
                               static_cast<uint8_t*>(first) + firstSize);
    buffer->Unlock(first, firstSize, second, secondSize);
    return bytes;
  }
  ISoundService* sound = nullptr;
};

TEST_F(Sound, NewBuffersHoldTheirSamplesOrSilence) {
  SoundBuffer silence = nullptr;
  ASSERT_EQ(sound->CreateSound(nullptr, 44100, &silence), S_OK);
  // A null sample pointer fills the new buffer with 128, the midpoint of unsigned 8-bit samples,
  // so all 44100 bytes read back as silence.
  EXPECT_EQ(Contents(silence), std::vector<uint8_t>(44100, 128));
  EXPECT_EQ(sound->ReleaseSound(silence), S_OK);

  std::vector<uint8_t> samples = {0, 255, 1, 254, 128};
  SoundBuffer effect = nullptr;
  ASSERT_EQ(sound->CreateSound(samples.data(), 5, &effect), S_OK);
  EXPECT_EQ(Contents(effect), samples);
  EXPECT_EQ(sound->ReleaseSound(effect), S_OK);
}

TEST_F(Sound, WriteAcrossTheEndWrapsToTheStart) {
  SoundBuffer stream = nullptr;
  ASSERT_EQ(sound->CreateSound(nullptr, 44100, &stream), S_OK);
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
  // The 1000 bytes written at offset 44000 of the 44100-byte buffer split in two: bytes 0 to 99
  // land at 44000 to 44099, and bytes 100 to 999 wrap around to 0 to 899.
  EXPECT_EQ(sound->WriteSound(0, stream, 44000, data.data(), 1000), S_OK);
  std::vector<uint8_t> bytes = Contents(stream);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[44000 + i], data[i]) << i;
  for (int i = 0; i < 900; ++i) ASSERT_EQ(bytes[i], data[100 + i]) << i;
  // Bytes 900 to 43999 lie outside both parts of the wrapped write, so they keep their silence.
  EXPECT_EQ(bytes[900], 128);
  EXPECT_EQ(bytes[43999], 128);

  // Silence written the same way.
  EXPECT_EQ(sound->WriteSound(0, stream, 44050, nullptr, 100), S_OK);
  // A null source writes silence in the same wrapped way. 100 bytes at 44050 cover 44050 to 44099
  // and then 0 to 49, so byte 50 still holds data[150] from the first write.
  bytes = Contents(stream);
  EXPECT_EQ(bytes[44099], 128);
  EXPECT_EQ(bytes[49], 128);
  EXPECT_EQ(bytes[50], data[150]);
  sound->ReleaseSound(stream);
}

TEST_F(Sound, NullBuffersAreRefused) {
  uint32_t play = 7, write = 7;
  uint8_t sample = 0;
  EXPECT_EQ(sound->StartSound(0, nullptr, 0), E_FAIL);
  EXPECT_EQ(sound->StopSound(0, nullptr), E_FAIL);
  // A failed position query leaves both outputs at their seeded 7s, which the checks below
  // confirm.
  EXPECT_EQ(sound->GetSoundPosition(0, nullptr, &play, &write), E_FAIL);
  EXPECT_EQ(sound->WriteSound(0, nullptr, 0, &sample, 1), E_FAIL);
  // Releasing a null buffer is accepted as a no-op, unlike every other call here.
  EXPECT_EQ(sound->ReleaseSound(nullptr), S_OK);
  EXPECT_EQ(play, 7u);
  EXPECT_EQ(write, 7u);
}

TEST_F(Sound, StartingAgainRestartsFromTheFirstSample) {
  std::vector<uint8_t> samples(22050, 200);
  SoundBuffer effect = nullptr;
  ASSERT_EQ(sound->CreateSound(samples.data(), 22050, &effect), S_OK);
  EXPECT_EQ(sound->StartSound(0, effect, 0), S_OK);
  hl::AdvanceClock(200);
  uint32_t play = 0, write = 0;
  EXPECT_EQ(sound->GetSoundPosition(0, effect, &play, &write), S_OK);
  // After 200 ms on the headless clock, the play position must have moved past byte 4000 of the
  // 22050-byte buffer.
  EXPECT_GT(play, 4000u);
  EXPECT_EQ(sound->StartSound(0, effect, 0), S_OK);
  EXPECT_EQ(sound->GetSoundPosition(0, effect, &play, &write), S_OK);
  // Starting a playing buffer again moves its play position back to 0 at once, without stopping it
  // first.
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(sound->StopSound(0, effect), S_OK);
  sound->ReleaseSound(effect);
}

}  // namespace
