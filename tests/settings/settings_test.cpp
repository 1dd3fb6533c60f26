#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "settings_fixture.h"

namespace {

using settings_test::SettingsTest;

std::vector<uint8_t> HallOfFameImage() {
  std::vector<uint8_t> image(kHallOfFameBytes);
  CopyHallOfFameTo(image.data());
  return image;
}

// A record as another run might have left it: a changed Hall of Fame,
// ship model 3, keyboard control, the arrow keys and Space, soundtrack 1,
// music only, full screen with stretch, and junk in the reserved fields.
std::vector<uint8_t> SampleRecord() {
  std::vector<uint8_t> r(kSettingsRecordSize);
  for (int i = 0; i < kHallOfFameBytes; ++i) r[i] = uint8_t('A' + i % 26);
  r[760] = 0x23;
  r[761] = 37, r[762] = 39, r[763] = 32, r[764] = 1;
  r[765] = kFlagMusic | kFlagFullScreen | kFlagStretch;
  for (int i = 766; i < kSettingsRecordSize; ++i) r[i] = uint8_t(i);
  return r;
}

void ExpectDefaults() {
  EXPECT_EQ(KeyLeft, 49);
  EXPECT_EQ(KeyRight, 50);
  EXPECT_EQ(KeyFire, 8);
  EXPECT_EQ(GetControlMode(), 1);
  EXPECT_EQ(SoundEffectsOn, 1);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(SoundtrackIndex, 0);
}

TEST_F(SettingsTest, FirstRunAppliesTheDefaults) {
  KeyLeft = KeyRight = KeyFire = 65;
  SetControlMode(3);
  SoundEffectsOn = MusicOn = 0;
  SoundtrackIndex = 1;
  std::vector<uint8_t> table = HallOfFameImage();
  EXPECT_EQ(LoadSettings(), 0);
  ExpectDefaults();
  EXPECT_EQ(window.style, uint32_t{StyleFullScreen}) << "full screen, no stretch";
  EXPECT_EQ(StretchSetting, 0);
  EXPECT_EQ(GetShipModel(), 0);
  EXPECT_EQ(HallOfFameImage(), table);
}

TEST_F(SettingsTest, RecordsOfAnyOtherSizeCountAsMissing) {
  std::vector<uint8_t> good = SampleRecord();
  for (size_t size : {size_t{0}, size_t{1277}, size_t{1279}, size_t{2556}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes = good;
    bytes.resize(size, 0x11);
    Store(bytes);
    KeyLeft = 1;
    EXPECT_EQ(LoadSettings(), 0);
    ExpectDefaults();
    EXPECT_EQ(GetShipModel(), 0);
  }
}

TEST_F(SettingsTest, LoadAppliesEveryField) {
  Store(SampleRecord());
  EXPECT_EQ(LoadSettings(), 1);
  std::vector<uint8_t> r = SampleRecord();
  EXPECT_EQ(HallOfFameImage(), std::vector<uint8_t>(r.begin(), r.begin() + kHallOfFameBytes));
  EXPECT_EQ(GetShipModel(), 3);
  EXPECT_EQ(GetControlMode(), 2);
  EXPECT_EQ(KeyLeft, 37);
  EXPECT_EQ(KeyRight, 39);
  EXPECT_EQ(KeyFire, 32);
  EXPECT_EQ(SoundtrackIndex, 1);
  EXPECT_EQ(SoundEffectsOn, 0);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(StretchSetting, 1);
  EXPECT_EQ(window.styles, (std::vector<uint32_t>{StyleFullScreen | StyleStretch}));
}

TEST_F(SettingsTest, DamagedValuesKeepTheModelAndModeAndPickSoundtrackZero) {
  struct Case {
    uint8_t modelAndControl, soundtrack;
    int model, mode, track;
  };
  const Case cases[] = {
      {0x06, 2, 4, 0, 0},     // model 6: kept; mode 0 applies
      {0xF5, 255, 5, 3, 0},   // mode 15: kept; model 5 applies
      {0x4F, 1, 4, 3, 1},     // both out of range: both kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.modelAndControl));
    SetShipModel(4);
    SetControlMode(3);
    std::vector<uint8_t> r = SampleRecord();
    r[760] = c.modelAndControl;
    r[764] = c.soundtrack;
    Store(r);
    EXPECT_EQ(LoadSettings(), 1);
    EXPECT_EQ(GetShipModel(), c.model);
    EXPECT_EQ(GetControlMode(), c.mode);
    EXPECT_EQ(SoundtrackIndex, c.track);
  }
}

TEST_F(SettingsTest, SaveWritesTheModelControlAndFlagBytes) {
  struct Case {
    const char* what;
    int model, mode, effects, music, stretch;
    uint32_t style;
    bool readable;
    uint8_t byte760, byte765;
  };
  const Case cases[] = {
      {"windowed, stretch, both sounds", 0, 1, 1, 1, 1, 0, true, 0x10, 11},
      {"model 5, keyboard", 5, 2, 1, 1, 0, StyleFullScreen, true, 0x25, 7},
      {"full screen, live stretch, no sounds", 2, 0, 0, 0, 0, StyleFullScreen | StyleStretch,
       true, 0x02, 4},
      {"style unreadable", 1, 3, 0, 1, 1, StyleFullScreen, false, 0x31, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetShipModel(c.model);
    SetControlMode(c.mode);
    SoundEffectsOn = c.effects;
    MusicOn = c.music;
    StretchSetting = c.stretch;
    window.style = c.style;
    window.readable = c.readable;
    EXPECT_EQ(SaveSettings(), S_OK);
    std::vector<uint8_t> r = StoredRecord();
    ASSERT_EQ(r.size(), size_t{kSettingsRecordSize});
    EXPECT_EQ(r[760], c.byte760);
    EXPECT_EQ(r[765], c.byte765);
  }
}

TEST_F(SettingsTest, LoadThenSaveGivesTheSameBytesButReservedAndLiveFullScreen) {
  Store(SampleRecord());
  ASSERT_EQ(LoadSettings(), 1);
  window.style = 0;  // Alt+Enter back to a window since
  ASSERT_EQ(SaveSettings(), S_OK);
  std::vector<uint8_t> expected = SampleRecord();
  std::fill(expected.begin() + 766, expected.end(), 0);
  expected[765] &= ~kFlagFullScreen;
  EXPECT_EQ(StoredRecord(), expected);

  // And the next run starts with the same settings.
  KeyLeft = 0;
  SetShipModel(0);
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(KeyLeft, 37);
  EXPECT_EQ(GetShipModel(), 3);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldRecord) {
  KeyLeft = 37;
  ASSERT_EQ(SaveSettings(), S_OK);
  std::vector<uint8_t> old = StoredRecord();
  ASSERT_EQ(old.size(), size_t{kSettingsRecordSize});

  // A disk with room for less than a record.
  KeyLeft = 65;
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit limit = {}, savedLimit = {};
  getrlimit(RLIMIT_FSIZE, &savedLimit);
  limit.rlim_cur = 600;
  limit.rlim_max = savedLimit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
  Status status = SaveSettings();
  setrlimit(RLIMIT_FSIZE, &savedLimit);
  sigaction(SIGXFSZ, &saved, nullptr);

  EXPECT_EQ(status, E_FAIL);
  EXPECT_EQ(StoredRecord(), old);
  KeyLeft = 0;
  EXPECT_EQ(LoadSettings(), 1);
  EXPECT_EQ(KeyLeft, 37);
}

TEST_F(SettingsTest, ValueReadsCheckTheSize) {
  std::vector<uint8_t> r = SampleRecord();
  Store(r);
  std::vector<uint8_t> buffer(kSettingsRecordSize + 4, 0xEE);
  EXPECT_EQ(ReadSettingsValue("Shareware\\Zentrova\\1.2", buffer.data(), 1278), S_OK);
  EXPECT_TRUE(std::equal(r.begin(), r.end(), buffer.begin()));
  EXPECT_EQ(buffer[kSettingsRecordSize], 0xEE) << "read past the record";
  EXPECT_EQ(ReadSettingsValue("Shareware\\Zentrova\\1.2", buffer.data(), 1000), E_FAIL);
  EXPECT_EQ(ReadSettingsValue("Shareware\\Zentrova\\9.9", buffer.data(), 1278), E_FAIL);
}

}  // namespace
