// The record on the real program's way out: a save that fails says so and
// ends the run with 4, a damaged record is kept beside the new one, and a
// record linked elsewhere stays a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

const char* kStoreFolder = "config/zentrova/Software/Shareware/Zentrova/1.2";

// Preferences, then a game left at once (ESC twice) whose score of 0 earns
// the sixth place, named Q.
std::string NameAndPreferences() {
  return e2e::PreferencesScript() +
         "4000 key down SHIFT\n4020 key down SPACE\n4100 key up SPACE\n4120 key up SHIFT\n"
         "8000 key down ESC\n8100 key up ESC\n8400 key down ESC\n8500 key up ESC\n"
         "10000 key down Q\n+60 key up Q\n+440 key down RETURN\n+60 key up RETURN\n"
         "+1500 close\n";
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

e2e::RunResult RunScript(const e2e::TempDir& dir, const std::string& script, uint64_t sizeLimit = 0) {
  EXPECT_TRUE(e2e::WriteFile(dir.File("script.txt"), script));
  e2e::RunOptions options;
  options.args = {"--headless", "--script", dir.File("script.txt")};
  options.fileSizeLimit = sizeLimit;
  return e2e::RunProgram(dir, options);
}

// With room the run keeps the name and the keys; on a disk without room for
// a record (a file size limit stands in for it) both are lost: one line
// says where and why, the old record stays, and the exit status is 4.
TEST(SettingsEndToEnd, ASaveThatFailsSaysSoAndExitsFour) {
  for (bool room : {true, false}) {
    SCOPED_TRACE(room ? "room" : "a full disk");
    e2e::TempDir dir;
    fs::create_directories(dir.File(kStoreFolder));
    const std::string old = e2e::WindowedSettingsRecord(5);
    ASSERT_TRUE(e2e::WriteFile(dir.File(kStoreFolder) + "/Data", old));
    ASSERT_TRUE(e2e::WriteFile(dir.File("config/zentrova/zentrova.conf"), "# mine\n"));
    e2e::RunResult r = RunScript(dir, NameAndPreferences(), room ? 0 : 1000);
    const std::string saved = e2e::ReadFile(dir.File(kStoreFolder) + "/Data");
    EXPECT_EQ(Files(dir.File(kStoreFolder)), std::vector<std::string>{"Data"});
    if (room) {
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      ASSERT_EQ(saved.size(), 1278u);
      EXPECT_EQ(saved.substr(761, 3), "JLK");
      EXPECT_EQ(saved.substr(38 * 5 + 1, 2), "Q ") << "the name in the sixth place";
      continue;
    }
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.err, "zentrova: the settings and Hall of Fame were not saved: cannot write " +
                         dir.File(kStoreFolder) + "/Data: " + std::strerror(EFBIG) +
                         " (the record there stays as it was)\n");
    EXPECT_EQ(saved, old);
  }
}

// 0, 1277, 1279 (a record and one byte more) and 2556 bytes: the run plays
// with the defaults, and its save keeps the old bytes beside the new record,
// once.
TEST(SettingsEndToEnd, ARecordOfTheWrongSizeIsKeptNotDestroyed) {
  for (size_t size : {size_t{0}, size_t{1277}, size_t{1279}, size_t{2556}}) {
    SCOPED_TRACE(size);
    e2e::TempDir dir;
    const std::string folder = dir.File(kStoreFolder);
    fs::create_directories(folder);
    std::string damaged = e2e::WindowedSettingsRecord();
    damaged.resize(size, '\x11');
    ASSERT_TRUE(e2e::WriteFile(folder + "/Data", damaged));
    e2e::RunOptions options;
    options.args = {"--headless", "--max-frames", "120"};
    e2e::RunResult first = e2e::RunProgram(dir, options);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1) << first.err;
    EXPECT_EQ(e2e::ReadFile(folder + "/Data").size(), 1278u);
    std::vector<std::string> files = Files(folder);
    if (size == 0) {
      EXPECT_EQ(files, std::vector<std::string>{"Data"});
    } else {
      ASSERT_EQ(files.size(), 2u);
      EXPECT_EQ(files[1].rfind("Data.damaged-", 0), 0u) << files[1];
      EXPECT_NE(first.err.find(folder + "/" + files[1]), std::string::npos) << first.err;
      EXPECT_EQ(e2e::ReadFile(folder + "/" + files[1]), damaged);
    }
    e2e::RunResult second = e2e::RunProgram(dir, options);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(Files(folder), files);
  }
}

// A record linked elsewhere (as dotfile managers set up config files) keeps
// its link and the file it leads to gets the new record; a link that leads
// where nothing can be written is left as it is, and the run says so.
TEST(SettingsEndToEnd, ALinkedRecordKeepsItsLink) {
  e2e::TempDir dir;
  const std::string folder = dir.File(kStoreFolder);
  fs::create_directories(folder);
  ASSERT_TRUE(e2e::WriteFile(folder + "/../real", e2e::WindowedSettingsRecord(5)));
  fs::create_symlink("../real", folder + "/Data");
  e2e::RunResult r = RunScript(dir, NameAndPreferences());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::read_symlink(folder + "/Data"), "../real");
  const std::string saved = e2e::ReadFile(folder + "/../real");
  ASSERT_EQ(saved.size(), 1278u);
  EXPECT_EQ(saved.substr(761, 3), "JLK");
  EXPECT_EQ(Files(folder), std::vector<std::string>{"Data"});

  // No record to read: full screen, which Alt+Enter changes.
  fs::remove(folder + "/Data");
  fs::create_symlink("../gone/real", folder + "/Data");
  e2e::RunResult nowhere =
      RunScript(dir, "500 key down MENU\n+20 key down RETURN\n+60 key up RETURN\n+20 key up MENU\n"
               "+500 close\n");
  EXPECT_EQ(nowhere.exitCode, 4) << nowhere.err;
  EXPECT_NE(nowhere.err.find("cannot write " + folder + "/../gone/real: " + std::strerror(ENOENT)),
            std::string::npos)
      << nowhere.err;
  EXPECT_EQ(fs::read_symlink(folder + "/Data"), "../gone/real");
  EXPECT_FALSE(fs::exists(dir.File("config/zentrova/Software/Shareware/Zentrova/gone")));
}

}  // namespace
