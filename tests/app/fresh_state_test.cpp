// Starting the modules again after a game has left its state dirty gives the
// state of a freshly started program: what one test leaves behind never
// reaches the next, and the tests pass in any order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/modules.h"
#include "base/game_state.h"
#include "base/game_utils.h"
#include "frontend/hall_of_fame.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_kinds.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/hud.h"
#include "gameplay/player_ship.h"
#include "gameplay/starfield.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

struct StateRow {
  const char* name;
  void (*dirty)();
  int64_t (*read)();
};

const StateRow kRows[] = {
    // game
    {"score", [] { score = 123450; }, [] { return int64_t{score}; }},
    {"lives", [] { lives = 7; }, [] { return int64_t{lives}; }},
    {"wave", [] { wave = 9; }, [] { return int64_t{wave}; }},
    {"startWave", [] { startWave = 5; }, [] { return int64_t{startWave}; }},
    {"abortGame", [] { abortGame = true; }, [] { return int64_t{abortGame}; }},
    {"shipDestroyed", [] { shipDestroyed = true; }, [] { return int64_t{shipDestroyed}; }},
    {"playInterrupted", [] { playInterrupted = true; }, [] { return int64_t{playInterrupted}; }},
    {"hudLayout", [] { hudLayout.waveX = 999; }, [] { return int64_t{hudLayout.waveX}; }},
    // input, reset by the main window
    {"QuitRequested", [] { QuitRequested = 1; }, [] { return int64_t{QuitRequested}; }},
    {"KeySnapshot", [] { KeySnapshot[16] = 0x80; },
     [] { return int64_t{FirstKeyDown(1)}; }},
    // Hall of Fame
    {"HighlightedEntry", [] { HighlightedEntry = 3; }, [] { return int64_t{HighlightedEntry}; }},
    {"HallOfFameResetCount", [] { ResetHallOfFame(), ResetHallOfFame(); },
     [] { return int64_t{HallOfFameResetCount()}; }},
    // settings, with the ship's stored choices
    {"KeyFire", [] { KeyFire = 70; }, [] { return int64_t{KeyFire}; }},
    {"KeyLeft", [] { KeyLeft = 37; }, [] { return int64_t{KeyLeft}; }},
    {"MusicOn", [] { MusicOn = 0; }, [] { return int64_t{MusicOn}; }},
    {"StretchSetting", [] { StretchSetting = 1; }, [] { return int64_t{StretchSetting}; }},
    {"shipModel", [] { SetShipModel(4); }, [] { return int64_t{GetShipModel()}; }},
    {"control mode", [] { SetControlMode(3); }, [] { return int64_t{GetControlMode()}; }},
    // player ship
    {"shipFlags", [] { shipFlags = 0xFF; }, [] { return int64_t{shipFlags}; }},
    {"overheatTime", [] { overheatTime = 50; }, [] { return int64_t{overheatTime}; }},
    {"blinkDelay", [] { blinkDelay = 9; }, [] { return int64_t{blinkDelay}; }},
    {"mouseMark", [] { mouseMark = Point{17, 23}; }, [] { return int64_t{mouseMark.x}; }},
    {"stickMark", [] { stickMark = Point{-8, 2}; }, [] { return int64_t{stickMark.x}; }},
    {"gunTemperature", [] { gunTemperature = 35; }, [] { return int64_t{gunTemperature}; }},
    // starfield: the random numbers start again with it
    {"starSpeed", [] { starSpeed = 4; }, [] { return int64_t{starSpeed}; }},
    {"Random16", [] { for (int i = 0; i < 77; ++i) Random16(); },
     [] { return int64_t{Random16()}; }},
    // enemy shots
    {"shotLimit", [] { shotLimit = 2; }, [] { return int64_t{shotLimit}; }},
    {"shotSpeed", [] { shotSpeed = 6; }, [] { return int64_t{shotSpeed}; }},
    // actors and the formation's pace
    {"liveCount", [] { liveCount = 12; }, [] { return int64_t{liveCount}; }},
    {"circuitThreshold", [] { circuitThreshold = 30; }, [] { return int64_t{circuitThreshold}; }},
    {"circuitSpeedX", [] { circuitSpeedX = 3; }, [] { return int64_t{circuitSpeedX}; }},
    {"orbitSpeed", [] { orbitSpeed = 2; }, [] { return int64_t{orbitSpeed}; }},
    {"orbitThreshold", [] { orbitThreshold = 13; }, [] { return int64_t{orbitThreshold}; }},
};

class FreshState : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() /
              ("zentrova-fresh-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config_);
    std::filesystem::create_directories(config_);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(config_); }

  // Starts every module as the entry routine does, reads the state, then
  // runs `beforeStop` (which may dirty it) and stops them again.
  std::vector<int64_t> StartReadStop(void (*beforeStop)()) {
    platform::Options options;
    options.headless = true;
    std::string error;
    EXPECT_TRUE(platform::headless::Start(options, &error)) << error;
    int failed = -1;
    EXPECT_GE(StartModules(&failed), 0) << "module " << failed << " failed to start";
    std::vector<int64_t> values;
    for (const StateRow& row : kRows) values.push_back(row.read());
    if (beforeStop) beforeStop();
    StopModules();
    platform::Shutdown();
    // The settings saved at shutdown are not what the next start reads.
    std::filesystem::remove_all(config_);
    std::filesystem::create_directories(config_);
    return values;
  }

  std::filesystem::path config_;
};

void DirtyEverything() {
  for (const StateRow& row : kRows) row.dirty();
}

TEST_F(FreshState, ARestartAfterADirtyGameSeesTheStateOfAFreshStart) {
  const std::vector<int64_t> fresh = StartReadStop(DirtyEverything);
  // Dirty once more between runs, as a test that never starts the modules does.
  DirtyEverything();
  const std::vector<int64_t> again = StartReadStop(nullptr);
  ASSERT_EQ(fresh.size(), again.size());
  for (size_t i = 0; i < fresh.size(); ++i)
    EXPECT_EQ(again[i], fresh[i]) << kRows[i].name << " kept a value from the last run";
}

TEST_F(FreshState, EveryRowReallyDirtiesWhatItReads) {
  // A row whose dirtying leaves its value unchanged would prove nothing.
  const std::vector<int64_t> fresh = StartReadStop(nullptr);
  platform::Options options;
  options.headless = true;
  std::string error;
  ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
  int failed = -1;
  ASSERT_GE(StartModules(&failed), 0);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    kRows[i].dirty();
    EXPECT_NE(kRows[i].read(), fresh[i]) << kRows[i].name;
  }
  StopModules();
  platform::Shutdown();
}

TEST_F(FreshState, AFreshStartHasNoGameInPlay) {
  // The values a fresh program starts with, which the table above keeps.
  DirtyEverything();
  const std::vector<int64_t> v = StartReadStop(nullptr);
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < std::size(kRows); ++i)
      if (name == kRows[i].name) return v[i];
    ADD_FAILURE() << name;
    return int64_t{-1};
  };
  EXPECT_EQ(at("wave"), 0);
  EXPECT_EQ(at("startWave"), 1);
  EXPECT_EQ(at("score"), 0);
  EXPECT_EQ(at("QuitRequested"), 0);
  EXPECT_EQ(at("KeySnapshot"), -1);  // no key down
  EXPECT_EQ(at("HighlightedEntry"), -1);
  EXPECT_EQ(at("shipModel"), 0);
  EXPECT_EQ(at("control mode"), 1);  // the mouse, from the defaults
  EXPECT_EQ(at("KeyFire"), 8);
}

}  // namespace
