#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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

// A Hall of Fame entry as the name entry leaves it.
HallOfFameEntry Entry(const char* name, int32_t score) {
  HallOfFameEntry e = {};
  e.nameLength = static_cast<uint8_t>(std::strlen(name));
  std::memset(e.name, ' ', 32);
  std::memcpy(e.name, name, e.nameLength);
  for (int i = 0; i < 4; ++i) e.score[i] = static_cast<uint8_t>(uint32_t(score) >> (8 * i));
  return e;
}

// Inserts as SubmitScore does, without the name-entry screen.
void Submit(HallOfFameEntry* table, const HallOfFameEntry& e) {
  auto scoreOf = [](const HallOfFameEntry& x) {
    int32_t v;
    std::memcpy(&v, x.score, 4);
    return v;
  };
  int i = 0;
  while (i < kHallOfFameSize && scoreOf(table[i]) >= scoreOf(e)) ++i;
  if (i == kHallOfFameSize) return;
  for (int k = kHallOfFameSize - 2; k >= i; --k) table[k + 1] = table[k];
  table[i] = e;
}

std::vector<std::string> Names(const uint8_t* image) {
  std::vector<std::string> names;
  const auto* table = reinterpret_cast<const HallOfFameEntry*>(image);
  for (int i = 0; i < kHallOfFameSize; ++i)
    names.emplace_back(reinterpret_cast<const char*>(table[i].name), table[i].nameLength);
  return names;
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

// --window and --fullscreen choose the mode of one run; the record keeps the
// stored mode unless the player changes it during that run.
TEST_F(SettingsTest, CommandLineWindowModeLastsOneRun) {
  struct Case {
    const char* name;
    bool storedFullScreen;  // the record's full-screen bit
    platform::WindowChoice choice;
    uint32_t startStyle;
    uint32_t liveStyle;  // the window at shutdown
    bool savedFullScreen;
  };
  const Case cases[] = {
      {"window over a full-screen record", true, platform::WindowChoice::Window, 0, 0, true},
      {"full screen over a window record", false, platform::WindowChoice::FullScreen,
       StyleFullScreen, StyleFullScreen, false},
      {"the player went full screen after --window", false, platform::WindowChoice::Window, 0,
       StyleFullScreen, true},
      {"the player went to a window after --fullscreen", true,
       platform::WindowChoice::FullScreen, StyleFullScreen, 0, false},
      {"window over a window record", false, platform::WindowChoice::Window, 0, 0, false},
      {"no override", true, platform::WindowChoice::Stored, StyleFullScreen, 0, false},
  };
  struct ResetPortOptions {
    ~ResetPortOptions() { platform::SetCurrentPortOptions({}); }
  } reset;
  for (const Case& c : cases) {
    std::vector<uint8_t> record = SampleRecord();
    record[765] = kFlagSoundEffects | kFlagMusic | (c.storedFullScreen ? kFlagFullScreen : 0);
    std::fill(record.begin() + 766, record.end(), 0);
    Store(record);
    platform::PortOptions port;
    port.window = c.choice;
    platform::SetCurrentPortOptions(port);
    ASSERT_EQ(LoadSettings(), 1);
    EXPECT_EQ(window.style, c.startStyle) << c.name;
    window.style = c.liveStyle;
    ASSERT_EQ(SaveSettings(), S_OK);
    std::vector<uint8_t> expected = record;
    expected[765] = kFlagSoundEffects | kFlagMusic | (c.savedFullScreen ? kFlagFullScreen : 0);
    EXPECT_EQ(StoredRecord(), expected) << c.name;
  }
}

// A save that fails says so once, with the file and the system's reason,
// leaves the old record, and the run knows its changes are not kept until a
// later save gets them through.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldRecordAndSaysSo) {
  KeyLeft = 37;
  ASSERT_EQ(SaveSettings(), S_OK);
  std::vector<uint8_t> old = StoredRecord();
  ASSERT_EQ(old.size(), size_t{kSettingsRecordSize});

  // A disk with room for less than a record.
  KeyLeft = 65;
  Status first, second;
  testing::internal::CaptureStderr();
  {
    e2e::FileSizeLimit limit(600);
    first = SaveSettings();
    second = SaveSettings();  // the Hall of Fame, then the end of the run
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, E_FAIL);
  EXPECT_EQ(second, E_FAIL);
  EXPECT_EQ(said, "zentrova: the settings and Hall of Fame were not saved: cannot write " +
                      RecordPath() + ": " + std::strerror(EFBIG) +
                      " (the record there stays as it was)\n");
  EXPECT_TRUE(SettingsUnsaved());
  EXPECT_EQ(StoredRecord(), old);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(
           std::filesystem::path(RecordPath()).parent_path()))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Data"});

  ASSERT_EQ(SaveSettings(), S_OK);  // room again
  EXPECT_FALSE(SettingsUnsaved());
  KeyLeft = 0;
  EXPECT_EQ(LoadSettings(), 1);
  EXPECT_EQ(KeyLeft, 65);
}

// A record of the wrong size plays as missing, but is never destroyed: the
// save that replaces it first keeps it beside it, once, and says where.
TEST_F(SettingsTest, ARecordOfTheWrongSizeIsKeptBesideTheNewOne) {
  namespace fs = std::filesystem;
  const std::string folder = fs::path(RecordPath()).parent_path();
  for (size_t size : {size_t{0}, size_t{1277}, size_t{1279}, size_t{2556}}) {
    SCOPED_TRACE(size);
    fs::remove_all(folder);
    std::vector<uint8_t> damaged = SampleRecord();
    damaged.resize(size, 0x11);
    Store(damaged);
    EXPECT_EQ(LoadSettings(), 0);
    KeyLeft = 65;
    testing::internal::CaptureStderr();
    ASSERT_EQ(SaveSettings(), S_OK);
    ASSERT_EQ(SaveSettings(), S_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.find("zentrova: the settings record " + RecordPath()), 0u) << said;
    EXPECT_EQ(StoredRecord().size(), size_t{kSettingsRecordSize});

    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename() != "Data") kept.push_back(e.path());
    if (size == 0) {
      EXPECT_TRUE(kept.empty()) << "nothing to keep";
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = fs::path(kept[0]).filename();
    EXPECT_EQ(name.rfind("Data.damaged-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Data.damaged-YYYYMMDD-HHMMSS").size()) << name;
    EXPECT_NE(said.find("kept as " + kept[0]), std::string::npos) << said;
    EXPECT_EQ(e2e::ReadFile(kept[0]), std::string(damaged.begin(), damaged.end()));
  }
}

// Where the damaged record cannot be kept, it is not replaced either.
TEST_F(SettingsTest, ADamagedRecordThatCannotBeKeptIsLeftAlone) {
  std::vector<uint8_t> damaged = SampleRecord();
  damaged.resize(2556, 0x11);
  Store(damaged);
  EXPECT_EQ(LoadSettings(), 0);
  KeyLeft = 65;
  Status status;
  testing::internal::CaptureStderr();
  {
    e2e::FileSizeLimit limit(2000);  // room for a record, not for the damaged one
    status = SaveSettings();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, E_FAIL);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("could not be kept"), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
  EXPECT_EQ(StoredRecord(), damaged);
  EXPECT_TRUE(SettingsUnsaved());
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

// A record that is there but cannot be read: defaults for this run, a
// warning, and the record is never written over with them.
TEST_F(SettingsTest, AnUnreadableRecordIsNeverWrittenOver) {
  namespace fs = std::filesystem;
  const std::string folder = fs::path(RecordPath()).parent_path();
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make(RecordPath());
    const fs::file_type type = fs::symlink_status(RecordPath()).type();
    KeyLeft = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(), 0);
    const std::string warning = testing::internal::GetCapturedStderr();
    ExpectDefaults();
    EXPECT_NE(warning.find(RecordPath()), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;

    KeyLeft = 65;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSettings(), E_FAIL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "warned once";
    EXPECT_TRUE(SettingsUnsaved()) << "the new key is not kept";
    EXPECT_EQ(fs::symlink_status(RecordPath()).type(), type);
  }
}

// The player's record could not be read at start (here: no file descriptor
// left), but can be at the end: it keeps everything this run did not change.
TEST_F(SettingsTest, ARecordUnreadableAtStartKeepsItsHallOfFame) {
  std::vector<uint8_t> record = SampleRecord();
  std::fill(record.begin() + 766, record.end(), 0);
  Store(record);
  // The undefined-behaviour checker needs descriptors the first time it sees
  // an object's type behind a virtual call: let it meet the window and the
  // backend while it still can.
  uint32_t style = 0;
  static_cast<IStdWindow*>(gMainWindow)->GetStyle(&style);
  std::vector<uint8_t> unused;
  platform::Os().Store().StoreRead("Software", "Nothing", &unused);
  // CI may run with stdin closed: fill the table from a descriptor we own.
  const int base = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(base, 0);
  rlimit saved = {}, low = {};
  getrlimit(RLIMIT_NOFILE, &saved);
  low = saved;
  low.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
  testing::internal::CaptureStderr();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held{base};
  for (int fd; (fd = ::dup(base)) >= 0;) held.push_back(fd);
  const int32_t loaded = LoadSettings();
  for (int fd : held) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded, 0);
  EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
  ExpectDefaults();

  KeyFire = 13;  // the one thing this run changed
  ASSERT_EQ(SaveSettings(), S_OK);
  std::vector<uint8_t> expected = record;
  expected[763] = 13;
  EXPECT_EQ(StoredRecord(), expected);
}

// Two copies of the game share one record: each save applies its own
// changes onto the record as the other left it.
TEST_F(SettingsTest, TwoRunsSharingTheRecordKeepEachOthersChanges) {
  ASSERT_EQ(LoadSettings(), 0);  // this run: no record yet
  ASSERT_EQ(SaveSettings(), S_OK);

  // The other run enters BOB, picks the arrow keys and saves.
  std::vector<uint8_t> other = StoredRecord();
  Submit(reinterpret_cast<HallOfFameEntry*>(other.data()), Entry("BOB", 9200));
  other[761] = 37, other[762] = 39;
  Store(other);

  // This run enters ANN below BOB and turns the music off.
  Submit(HallOfFame, Entry("ANN", 7777));
  HighlightedEntry = 5;  // where ANN went in this run's table
  MusicOn = 0;
  ASSERT_EQ(SaveSettings(), S_OK);

  std::vector<uint8_t> stored = StoredRecord();
  ASSERT_EQ(stored.size(), size_t{kSettingsRecordSize});
  std::vector<std::string> names = Names(stored.data());
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[2], "BOB");
  EXPECT_EQ(names[6], "ANN");
  EXPECT_EQ(stored[761], 37);
  EXPECT_EQ(stored[762], 39);
  EXPECT_EQ(stored[765] & kFlagMusic, 0);
  EXPECT_EQ(stored[765] & kFlagSoundEffects, kFlagSoundEffects);
  // This run now shows both, ANN still highlighted, and keeps its own keys.
  EXPECT_EQ(Names(HallOfFameImage().data()), names);
  EXPECT_EQ(HighlightedEntry, 6);
  EXPECT_EQ(KeyLeft, 49);

  // A later save of this run with nothing new leaves the other's work alone.
  ASSERT_EQ(SaveSettings(), S_OK);
  EXPECT_EQ(StoredRecord(), stored);
}

TEST_F(SettingsTest, ClearingTheHallOfFameAppliesOntoTheStoredRecord) {
  ASSERT_EQ(LoadSettings(), 0);
  ASSERT_EQ(SaveSettings(), S_OK);
  std::vector<uint8_t> other = StoredRecord();
  Submit(reinterpret_cast<HallOfFameEntry*>(other.data()), Entry("BOB", 9200));
  other[763] = 32;
  Store(other);

  ResetHallOfFame();  // this run clears the table, then enters ANN
  Submit(HallOfFame, Entry("ANN", 7777));
  ASSERT_EQ(SaveSettings(), S_OK);

  std::vector<uint8_t> stored = StoredRecord();
  std::vector<std::string> names = Names(stored.data());
  EXPECT_EQ(std::count(names.begin(), names.end(), "BOB"), 0) << "cleared";
  EXPECT_EQ(names[5], "ANN");
  EXPECT_EQ(stored[763], 32) << "the other run's fire key";
}

}  // namespace
