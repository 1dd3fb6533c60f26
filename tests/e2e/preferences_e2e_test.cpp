// The Preferences dialog opened from the menu bar of the running program:
// what the player picks there is in the store at once and the next run
// plays with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/e2e.h"
#include "support/trace_reader.h"

namespace {

std::string Press(int at, const char* key) {
  return std::to_string(at) + " key down " + key + "\n" + std::to_string(at + 50) + " key up " +
         key + "\n";
}

TEST(PreferencesEndToEnd, ChoicesAreStoredAtOnceAndUsedByTheNextRun) {
  e2e::TempDir dir;
  const std::string store = dir.File("config/zentrova/Software/Shareware/Zentrova/1.2");
  std::filesystem::create_directories(store);
  ASSERT_TRUE(e2e::WriteFile(store + "/Data", e2e::WindowedSettingsRecord()));

  // PREFERENCES on the menu bar; keyboard control, the Firebird, and J, L
  // and K as left, right and fire; OK. Then the program is killed before it
  // can save anything at shutdown (an event far ahead keeps it running): as
  // soon as the shot taken after OK shows it got that far.
  const std::string first =
      "1000 mouse move 235 470\n1030 mouse down\n1090 mouse up\n"
      "1500 dialog select 1041 1\n1600 dialog click 1003\n1700 dialog click 1009\n" +
      Press(2000, "J") + Press(2200, "L") + Press(2400, "K") +
      "3000 dialog click 1006\n"
      "3500 shot after-ok.png\n"
      "900000000 close\n";
  e2e::RunOptions options;
  options.args = {"--headless", "--script", dir.File("first.txt")};
  options.killWhenFileExists = "after-ok.png";
  ASSERT_TRUE(e2e::WriteFile(dir.File("first.txt"), first));
  e2e::RunResult killed = e2e::RunProgram(dir, options);
  ASSERT_FALSE(killed.timedOut) << killed.err;
  ASSERT_EQ(killed.signal, SIGKILL) << "the program ended by itself: " << killed.err;

  const std::string saved = e2e::ReadFile(store + "/Data");
  ASSERT_EQ(saved.size(), 1278u);
  EXPECT_EQ(uint8_t(saved[760]), 0x23) << "model 3, keyboard control";
  EXPECT_EQ(saved[761], 'J');
  EXPECT_EQ(saved[762], 'L');
  EXPECT_EQ(saved[763], 'K');
  EXPECT_EQ(saved[765], 0x03) << "sounds on, windowed, no stretch";
  EXPECT_EQ(saved.compare(0, 760, e2e::WindowedSettingsRecord(), 0, 760), 0) << "Hall of Fame kept";

  // The next run: a game without the introduction, steered with L and fired
  // with K.
  const std::string second =
      "500 key down SHIFT\n520 key down SPACE\n600 key up SPACE\n620 key up SHIFT\n"
      "4000 key down L\n5000 key up L\n" +
      Press(5200, "K") + "6000 close\n";
  e2e::RunResult run = e2e::RunHeadless(dir, second, {"--trace", dir.File("trace.jsonl")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<TraceLine> trace = ReadTrace(dir.File("trace.jsonl"));
  ASSERT_FALSE(trace.empty());
  int rightmost = 0, lasers = 0;
  for (const TraceLine& line : trace) {
    rightmost = std::max(rightmost, line.shipX);
    lasers = std::max(lasers, line.lasers);
  }
  EXPECT_GT(rightmost, 312 + 100) << "L did not steer right";
  EXPECT_GT(lasers, 0) << "K did not fire";
  // Saved again at its shutdown, unchanged.
  const std::string again = e2e::ReadFile(store + "/Data");
  ASSERT_EQ(again.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(again[i], saved[i]) << "byte " << i;
}

}  // namespace
