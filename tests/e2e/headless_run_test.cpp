// The built program run headless with a script: it ends, shoots its frame
// and plays the same run every time.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

TEST(HeadlessRun, ShotWritesTheFrameAndCloseEndsTheRun) {
  e2e::TempDir dir;
  e2e::RunResult r = e2e::RunHeadless(dir, "500 shot a.png\n+100 close\n",
                                      {"--audio-out", "a.wav"});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  e2e::Image shot = e2e::ReadPng(dir.File("a.png"));
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < shot.rgb.size(); i += 3)
    colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
  EXPECT_GT(colours.size(), 1u) << "the frame is a single colour";
  // The run lasted about 600 ms of virtual time: the audio capture says so.
  e2e::Wav wav = e2e::ReadWav(dir.File("a.wav"));
  ASSERT_TRUE(wav.ok);
  EXPECT_GE(wav.samples.size(), 600u * 22050 / 1000);
  EXPECT_LT(wav.samples.size(), 2000u * 22050 / 1000);
}

TEST(HeadlessRun, SameScriptSameFrameAndSound) {
  const std::string script = "100 mouse move 320 240\n+300 shot a.png\n+200 close\n";
  e2e::TempDir first, second;
  e2e::RunResult a = e2e::RunHeadless(first, script, {"--audio-out", "a.wav"});
  e2e::RunResult b = e2e::RunHeadless(second, script, {"--audio-out", "a.wav"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::string pngA = e2e::ReadFile(first.File("a.png"));
  ASSERT_FALSE(pngA.empty());
  EXPECT_EQ(pngA, e2e::ReadFile(second.File("a.png")));
  EXPECT_EQ(e2e::ReadFile(first.File("a.wav")), e2e::ReadFile(second.File("a.wav")));
}

// The title screen presents nothing while it waits, so a bound counted in
// presented frames alone would never come: the virtual clock would run on
// and the captured sound grow until memory ran out. The bound's worth of
// time after the script's end closes such a run.
TEST(HeadlessRun, MaxFramesEndsARunThatStopsPresenting) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    uint32_t scriptEndMs;
  } cases[] = {
      {"no script", {"--headless", "--max-frames", "120", "--audio-out", "a.wav"}, 0},
      {"a script used up on the title screen",
       {"--headless", "--script", "script.txt", "--max-frames", "120", "--audio-out", "a.wav"},
       700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::WriteFile(dir.File("script.txt"), "300 shot a.png\n700 mouse move 5 5\n"));
    e2e::RunOptions options;
    options.args = c.args;
    options.timeoutSeconds = 20;
    e2e::RunResult r = e2e::RunProgram(dir, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 120 frames are 2 s; the run ends soon after them.
    e2e::Wav wav = e2e::ReadWav(dir.File("a.wav"));
    ASSERT_TRUE(wav.ok);
    const uint32_t ms = static_cast<uint32_t>(wav.samples.size() * 1000 / 22050);
    EXPECT_GE(ms, c.scriptEndMs + 2000);
    EXPECT_LT(ms, c.scriptEndMs + 3000);
  }
}

TEST(HeadlessRun, RunEndsWhenTheScriptIsUsedUp) {
  e2e::TempDir dir;
  e2e::RunResult r = e2e::RunHeadless(dir, "300 shot late.png\n");  // no close
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(e2e::ReadPng(dir.File("late.png")).ok());
}

// SIGTERM, SIGINT and SIGHUP close a headless run as a script's `close`
// does, wherever it is: every module shuts down, the record is saved whole,
// and the run ends with 0.
TEST(HeadlessRun, SignalsCloseTheRunAndTheRecordIsSaved) {
  // Preferences (saved at OK); then Alt+Enter, which only the save at the
  // end of the run keeps.
  const std::string setUp =
      e2e::PreferencesScript() +
      "3200 key down MENU\n+20 key down RETURN\n+60 key up RETURN\n+20 key up MENU\n";
  const std::string play =
      "4000 key down SHIFT\n4020 key down SPACE\n4100 key up SPACE\n4120 key up SHIFT\n";
  const struct {
    int signal;
    const char* where;
    std::string script;
  } cases[] = {
      {SIGTERM, "in play", setUp + play + "6000 shot here.png\n"},
      {SIGINT, "on the title screen", setUp + "3500 shot here.png\n"},
      {SIGHUP, "in play", setUp + play + "7000 shot here.png\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    e2e::TempDir dir;
    const std::string folder = dir.File("config/zentrova/Software/Shareware/Zentrova/1.2");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(e2e::WriteFile(folder + "/Data", e2e::WindowedSettingsRecord()));
    // The last event keeps the run going far beyond the signal.
    ASSERT_TRUE(e2e::WriteFile(dir.File("script.txt"), c.script + "900000000 shot never.png\n"));
    e2e::RunOptions options;
    options.args = {"--headless", "--script", dir.File("script.txt")};
    options.killWhenFileExists = "here.png";
    options.killSignal = c.signal;
    options.timeoutSeconds = 60;
    e2e::RunResult r = e2e::RunProgram(dir, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << "killed by the signal";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.png"))) << "the run ended by itself";
    const std::string saved = e2e::ReadFile(folder + "/Data");
    ASSERT_EQ(saved.size(), 1278u);
    EXPECT_EQ(saved.substr(761, 3), "JLK");
    EXPECT_EQ(saved[765], 0x07) << "full screen, saved at the end";
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Data"}) << "a temporary file is left";
  }
}

// A picture that cannot be written whole is not written at all; one that
// can replaces the old picture in one step.
TEST(HeadlessRun, AShotIsWrittenWholeOrNotAtAll) {
  e2e::TempDir dir;
  std::filesystem::create_directories(dir.File("shots"));
  ASSERT_TRUE(e2e::WriteFile(dir.File("shots/p.png"), "an older picture"));
  e2e::RunOptions options;
  ASSERT_TRUE(e2e::WriteFile(dir.File("script.txt"), "500 shot shots/p.png\n+100 close\n"));
  options.args = {"--headless", "--script", dir.File("script.txt")};
  options.fileSizeLimit = 4096;  // a PNG of the title is larger; the record and options are not
  e2e::RunResult full = e2e::RunProgram(dir, options);
  EXPECT_EQ(full.exitCode, 1) << full.err;
  EXPECT_EQ(full.err.rfind("zentrova: cannot write shots/p.png: " + std::string(std::strerror(EFBIG))),
            0u)
      << full.err;
  EXPECT_EQ(e2e::ReadFile(dir.File("shots/p.png")), "an older picture");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("shots")))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"p.png"});

  options.fileSizeLimit = 0;
  e2e::RunResult room = e2e::RunProgram(dir, options);
  EXPECT_EQ(room.exitCode, 0) << room.err;
  EXPECT_TRUE(e2e::ReadPng(dir.File("shots/p.png")).ok());
}

}  // namespace
