// Two copies of the game sharing one config folder: each enters a name in
// the Hall of Fame, and the one that saves last keeps the other's entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

const char* kStoreFolder = "config/zentrova/Software/Shareware/Zentrova/1.2";

// A game started without its introduction and left at once (ESC twice), so
// its score of 0 earns a place; `letter` is typed `nameAt` ms after the start.
std::string NameEntryScript(const char* letter, int nameAt) {
  std::string s =
      "4000 key down SHIFT\n4020 key down SPACE\n4100 key up SPACE\n4120 key up SHIFT\n"
      "8000 key down ESC\n8100 key up ESC\n8400 key down ESC\n8500 key up ESC\n"
      "9500 shot entering.png\n";
  const std::string t = std::to_string(nameAt);
  s += t + " key down " + letter + "\n+60 key up " + letter + "\n";
  s += "+440 key down RETURN\n+60 key up RETURN\n+1500 shot saved.png\n+500 close\n";
  return s;
}

std::vector<std::string> Names(const std::string& record) {
  std::vector<std::string> names;
  for (int i = 0; i < 20 && record.size() >= 760; ++i) {
    const char* e = &record[38 * i];
    std::string name(e + 1, std::min<size_t>(static_cast<uint8_t>(e[0]), 32));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

bool Waits(const std::string& path, std::future<e2e::RunResult>& running) {
  while (::access(path.c_str(), F_OK) != 0) {
    if (running.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) return false;
  }
  return true;
}

TEST(TwoInstances, EachKeepsTheOthersHallOfFameEntry) {
  e2e::TempDir shared, first, second;
  std::filesystem::create_directories(shared.File(kStoreFolder));
  // Five places scored: the rest hold less than 0, so both new entries fit.
  ASSERT_TRUE(e2e::WriteFile(shared.File(kStoreFolder) + "/Data", e2e::WindowedSettingsRecord(5)));

  auto run = [&shared](const e2e::TempDir& dir, const std::string& script) {
    e2e::WriteFile(dir.File("script.txt"), script);
    e2e::RunOptions options;
    options.args = {"--headless", "--script", dir.File("script.txt")};
    options.env = {{"XDG_CONFIG_HOME", shared.File("config")}};
    return e2e::RunProgram(dir, options);
  };
  // The first copy has read the record and waits at its name entry for a
  // long (virtual) while; the second plays, enters B and exits meanwhile.
  std::future<e2e::RunResult> a =
      std::async(std::launch::async, run, std::cref(first), NameEntryScript("A", 2000000));
  ASSERT_TRUE(Waits(first.File("entering.png"), a)) << a.get().err;
  e2e::RunResult b = run(second, NameEntryScript("B", 10000));
  const bool firstStillWaiting = ::access(first.File("saved.png").c_str(), F_OK) != 0;
  e2e::RunResult aResult = a.get();

  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(aResult.exitCode, 0) << aResult.err;
  ASSERT_TRUE(firstStillWaiting) << "the runs did not overlap: the test shows nothing";
  const std::vector<std::string> names = Names(e2e::ReadFile(shared.File(kStoreFolder) + "/Data"));
  ASSERT_EQ(names.size(), 20u);
  // Equal scores: the later entry goes below the earlier one.
  EXPECT_EQ(names[5], "B");
  EXPECT_EQ(names[6], "A");
  EXPECT_EQ(names[7], "ANONYMOUS PLAYER");
}

}  // namespace
