/*
 * Drives the attract loop end to end on the headless backend and judges what it showed from
 * screenshots that screens::Read classifies by slot colour. Each test builds a script of
 * (milliseconds from now, command) pairs, Run hands it to the headless backend and then blocks in
 * AttractLoop until the script closes the window or the loop ends by itself. The fixture starts
 * every module with XDG_CONFIG_HOME pointed into a temporary folder and restores the variable
 * afterwards. Tests that need a second clean run call TearDown and then SetUp by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/attract_loop.h"
#include "app/game.h"
#include "app/modules.h"
#include "frontend/screen_reader.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "settings/settings.h"
#include "support/e2e.h"

namespace {

using screens::Shown;

// Every module on the headless backend, in a window whose client area is
// the frame, with the per-user store in a fresh folder.
class AttractLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset variable is kept as an empty string, which TearDown takes to mean it should unset
    // it again.
    savedConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    platform::Options options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
    // Cleared before the modules start and again after they stop, so a close left over from one
    // run cannot end the next loop at once.
    QuitRequested = 0;
    ASSERT_GE(StartModules(), 0);
    // Set only once the modules are up, so a failed assertion above, which returns from SetUp
    // early, never leads TearDown to stop modules that never started.
    started_ = true;
    ApplyWindowMode(0, 0);
  }

  void TearDown() override {
    if (started_) StopModules();
    platform::Shutdown();
    QuitRequested = 0;
    if (savedConfig_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    }
  }

  // Runs the loop over a script (times in ms from now) that ends by
  // closing the window unless `closes` is false.
  void Run(std::vector<std::pair<uint32_t, std::string>> events, bool closes = true) {
    std::string text;
    // This is the largest time in the script, not the time of its last entry, because hand-written
    // lists need not be in order; a script whose latest event is at 3100 ms gets its close at 3200
    // ms.
    uint32_t last = 0;
    for (const auto& [at, command] : events) {
      text += std::to_string(at) + " " + command + "\n";
      last = std::max(last, at);
    }
    // With `closes` false the script never closes the window, so the loop has to end by itself.
    if (closes) text += std::to_string(last + 100) + " close\n";
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(text, &error)) << error;
    AttractLoop();
  }

  std::string Shot(const std::string& name) const { return "shot " + dir_.File(name); }

  Shown Read(const std::string& name) const {
    return screens::Read(e2e::ReadPng(dir_.File(name)), platform::headless::SlotColour);
  }

  static std::vector<std::pair<uint32_t, std::string>> Click(uint32_t at, int button) {
    // The buttons sit on a bar at y 470, 165 pixels apart starting at x 70: button 0 is at 70, 1
    // at 235, 2 at 400 and 3 at 565. The press lasts from +20 ms to +60 ms after the move.
    const std::string move = "mouse move " + std::to_string(165 * button + 70) + " 470";
    return {{at, move}, {at + 20, "mouse down"}, {at + 60, "mouse up"}};
  }

  static std::vector<std::pair<uint32_t, std::string>> Join(
      std::initializer_list<std::vector<std::pair<uint32_t, std::string>>> parts) {
    std::vector<std::pair<uint32_t, std::string>> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    // A stable sort keeps events that share a time in the order of their parts, so an event
    // written before another at the same moment still comes first.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
  }

  e2e::TempDir dir_;

 private:
  std::string savedConfig_;
  bool started_ = false;
};

TEST_F(AttractLoopTest, ShiftAloneDoesNothing) {
  const int64_t before = platform::headless::FramesPresented();
  Run({{100, "key down SHIFT"}, {3000, Shot("held.png")}, {3100, "key up SHIFT"}});
  EXPECT_EQ(Read("held.png"), Shown::Title);
  // Holding SHIFT for three seconds presents the title once and never redraws it.
  EXPECT_EQ(platform::headless::FramesPresented() - before, 1);  // drawn once, never again
  EXPECT_EQ(wave, 0);
}

// A game started and aborted at once (ESC, ESC) while the introduction, if
// any, is still playing: the first wave is announced only without it.
TEST_F(AttractLoopTest, ShiftSpaceStartsWithoutTheIntroduction) {
  struct Case {
    bool shift;
    int32_t wave;
  } cases[] = {{true, 1}, {false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift ? "SHIFT + SPACE" : "SPACE");
    // Each case starts from freshly started modules and a new store, so the first case's game
    // cannot colour the second's.
    TearDown();
    SetUp();
    wave = 0;
    std::vector<std::pair<uint32_t, std::string>> events = {
        {150, "key down SPACE"}, {250, "key up SPACE"},  {2000, "key down ESC"},
        {2050, "key up ESC"},    {2500, "key down ESC"}, {2550, "key up ESC"},
        {3500, Shot("after.png")}};
    // SHIFT goes down at 100 ms, before SPACE at 150 ms, and comes up at 300 ms, after SPACE is
    // released at 250 ms, so it is held for the whole press.
    if (c.shift) events = Join({events, {{100, "key down SHIFT"}, {300, "key up SHIFT"}}});
    Run(events);
    EXPECT_EQ(wave, c.wave);
    EXPECT_TRUE(abortGame);
    EXPECT_EQ(Read("after.png"), Shown::Title);
  }
}

TEST_F(AttractLoopTest, NewGameButtonWithShiftSkipsTheIntroduction) {
  wave = 0;
  // The click at 120 ms hits button 3 at x 565, and its press and release at 140 and 180 ms fall
  // inside the SHIFT hold from 100 to 300 ms.
  Run(Join({{{100, "key down SHIFT"}, {300, "key up SHIFT"}},
            Click(120, 3),
            {{2000, "key down ESC"}, {2050, "key up ESC"}, {2500, "key down ESC"},
             {2550, "key up ESC"}}}));
  EXPECT_EQ(wave, 1);
}

TEST_F(AttractLoopTest, SpaceHeldAfterAGameStartsTheNext) {
  // SPACE stays down through the first game; when the loop gets back, the
  // title is drawn and the second game starts at once.
  Run({{100, "key down SPACE"},
       {2000, "key down ESC"}, {2050, "key up ESC"}, {2500, "key down ESC"}, {2550, "key up ESC"},
       {3500, Shot("second.png")},
       {3600, "key up SPACE"},
       {4000, "key down ESC"}, {4050, "key up ESC"}, {4500, "key down ESC"}, {4550, "key up ESC"},
       {5500, Shot("title.png")}});
  // The shot at 3500 ms comes after the first game was aborted at about 2550 ms; because SPACE is
  // still held, the screen shows a game rather than the title.
  EXPECT_EQ(Read("second.png"), Shown::Other);
  EXPECT_EQ(Read("title.png"), Shown::Title);
}

TEST_F(AttractLoopTest, JoystickButtonStartsAGame) {
  platform::headless::JoystickPlug(true);
  wave = 0;
  Run({{100, "joy button 0 down"}, {200, "joy button 0 up"}, {1000, Shot("game.png")},
       {2000, "key down ESC"}, {2050, "key up ESC"}, {2500, "key down ESC"},
       {2550, "key up ESC"}});
  EXPECT_EQ(Read("game.png"), Shown::Other);
  EXPECT_TRUE(abortGame);
}

TEST_F(AttractLoopTest, NextScreenCyclesAndComesBackToTheTitle) {
  // Each click on button 2 is followed 200 ms later by a shot, so the four shots alternate between
  // the title and the instructions.
  Run(Join({{{50, Shot("0.png")}},
            Click(100, 2), {{300, Shot("1.png")}},
            Click(400, 2), {{600, Shot("2.png")}},
            Click(700, 2), {{900, Shot("3.png")}}}));
  EXPECT_EQ(Read("0.png"), Shown::Title);
  EXPECT_EQ(Read("1.png"), Shown::Instructions);
  EXPECT_EQ(Read("2.png"), Shown::Title);
  EXPECT_EQ(Read("3.png"), Shown::Instructions);
}

TEST_F(AttractLoopTest, IdleScreenChangesAfter7200TicksAndRedrawsRestartTheWait) {
  // 7200 sixteenths of a second are 450 s. A NEXT SCREEN click at 300 s
  // restarts the wait, so the next change comes at 750 s, not at 450 s.
  Run({{449000, Shot("a.png")}, {451000, Shot("b.png")}});
  EXPECT_EQ(Read("a.png"), Shown::Title);
  EXPECT_EQ(Read("b.png"), Shown::Instructions);

  TearDown();
  SetUp();
  // The shot at 451 s still shows the instructions, which proves the first deadline passed without
  // a change. The shots at 749 s and 751 s bracket the restarted deadline.
  Run(Join({Click(300000, 2),
            {{301000, Shot("c.png")}, {451000, Shot("d.png")}, {749000, Shot("e.png")},
             {751000, Shot("f.png")}}}));
  EXPECT_EQ(Read("c.png"), Shown::Instructions);
  EXPECT_EQ(Read("d.png"), Shown::Instructions);
  EXPECT_EQ(Read("e.png"), Shown::Instructions);
  EXPECT_EQ(Read("f.png"), Shown::Title);
}

TEST_F(AttractLoopTest, QuitButtonEndsTheLoop) {
  Run(Click(100, 0), /*closes=*/false);
  // With no close in the script, the loop can only have ended through the quit button, so
  // QuitRequested stays 0.
  EXPECT_EQ(QuitRequested, 0);  // the loop ended by itself
}

TEST_F(AttractLoopTest, PreferencesOpensTheDialog) {
  ASSERT_EQ(SoundEffectsOn, 1);
  // The dialog commands name controls by their ids. SoundEffectsOn going from 1 to 0 shows that
  // the dialog's change was applied once the dialog closed.
  Run(Join({Click(100, 1),
            {{400, "dialog check 1011 0"}, {500, "dialog click 1006"}, {800, Shot("back.png")}}}));
  EXPECT_EQ(SoundEffectsOn, 0);
  EXPECT_EQ(Read("back.png"), Shown::Title);
}

TEST_F(AttractLoopTest, PressReleasedOffTheBarChangesNothing) {
  // The press starts on button 2 at x 400, and the pointer leaves the bar before the release.
  Run({{100, "mouse move 400 470"}, {120, "mouse down"}, {200, "mouse move 400 100"},
       {260, "mouse up"}, {400, Shot("still.png")}});
  EXPECT_EQ(Read("still.png"), Shown::Title);
}

}  // namespace
