#include "app/wave_play.h"

#include "app/game.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/hud.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "gameplay/starfield.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "settings/settings.h"
#include "traced_world.h"

namespace {

class WavePlayTest : public TracedWorldTest {
 protected:
  void SetUp() override {
    TracedWorldTest::SetUp();
    LayoutHud();
    ResetShip();
    ResetLasers();
    ResetEnemyShots();
    ResetExplosions();
    SetControlMode(1);
  }
  void TearDown() override {
    for (int key : {kKeyShift, kKeyControl, kKeyPrior, kKeyEscape}) SetKey(key, false);
    TracedWorldTest::TearDown();
  }
  // Plays wave 1 with a shot already falling onto the ship, which is lost
  // in the second frame.
  void PlayWaveOneLosingTheShip(const std::string& script) {
    SetMousePosition(500, 480);
    FireEnemyShot(shipX + 4, 440);
    RunScriptFromNow(script);
    PlayWave(1);
  }
};

// The skip chord, pressed after `ms`.
std::string SkipChordAfter(int ms) {
  return "+" + std::to_string(ms) + " key down SHIFT\n+0 key down CONTROL\n+0 key down PRIOR\n";
}

TEST_F(WavePlayTest, LostShipReturnsAfter180FramesUnderThePointerWithEnemiesHoldingFire) {
  lives = 3;
  PlayWaveOneLosingTheShip(SkipChordAfter(4500));
  std::vector<TraceLine> t = Trace();
  ASSERT_GT(t.size(), 215u);
  EXPECT_EQ(t[0].actors, 22);
  EXPECT_EQ(t[0].lives, 3);
  EXPECT_EQ(t[0].shipX, 317);
  EXPECT_EQ(t[1].lives, 2);  // hit in the second frame
  for (size_t i = 1; i < 182; ++i) {
    EXPECT_EQ(t[i].shipX, 322) << "frame " << t[i].frame;  // gone: not moving
    EXPECT_EQ(t[i].enemyShots, 0) << "frame " << t[i].frame;
  }
  // The 183rd frame is the first of the next stretch: back at 312, the
  // pointer under it, and no enemy fires for 30 frames.
  EXPECT_EQ(t[182].shipX, 312);
  EXPECT_EQ(t[182].gun, 0);
  for (size_t i = 182; i < 212; ++i) EXPECT_EQ(t[i].enemyShots, 0) << "frame " << t[i].frame;
  EXPECT_EQ(LiveActorCount(), 0);  // the skip chord ended the wave
  EXPECT_EQ(lives, 2);
}

TEST_F(WavePlayTest, LosingTheLastShipEndsTheWaveAfter180Frames) {
  lives = 1;
  PlayWaveOneLosingTheShip("");
  std::vector<TraceLine> t = Trace();
  EXPECT_EQ(t.size(), 182u);
  EXPECT_EQ(t.back().lives, 0);
  EXPECT_EQ(LiveActorCount(), 22);
}

TEST_F(WavePlayTest, SkipChordEndsTheWaveWhileTheShipIsDestroyed) {
  lives = 3;
  PlayWaveOneLosingTheShip(SkipChordAfter(800));
  std::vector<TraceLine> t = Trace();
  EXPECT_GT(t.size(), 40u);
  EXPECT_LT(t.size(), 100u);  // long before the 180 frames ran out
  EXPECT_EQ(LiveActorCount(), 0);
  EXPECT_EQ(EnemyShotsInFlight(), 0);
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(shipX, 312);  // put back for the next wave
}

TEST_F(WavePlayTest, SkipChordDuringPlayEndsTheWaveNextFrame) {
  SetKey(kKeyShift, true);
  SetKey(kKeyControl, true);
  SetKey(kKeyPrior, true);
  PlayWave(9);
  std::vector<TraceLine> t = Trace();
  // One frame of play, then one of after-play, which the held chord ends.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].actors, 20);
  EXPECT_EQ(LiveActorCount(), 0);
}

struct PauseCase {
  const char* name;
  const char* script;  // after ESC, held as the pause opens
  bool aborted;
  bool quit;
};

class PauseTest : public WavePlayTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, EndsAsThePlayerChooses) {
  const PauseCase& c = GetParam();
  lives = 3;
  abortGame = false;
  playInterrupted = false;
  SetJoystick(true, 32767, false);
  SetKey(kKeyEscape, true);
  RunScriptFromNow(c.script);
  PauseGame();
  EXPECT_EQ(abortGame, c.aborted);
  EXPECT_EQ(playInterrupted, c.aborted);
  EXPECT_EQ(lives, c.aborted ? 0 : 3);
  EXPECT_EQ(QuitRequested != 0, c.quit);
  if (!c.quit) {
    // The pause text is gone and the band is back.
    EXPECT_EQ(InkIn(0, 222, 640, 236), 0);
    EXPECT_EQ(BackPixel(0, 13), 67);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseTest,
    ::testing::Values(
        PauseCase{"FireKey", "+50 key up ESC\n+50 key down BACK\n", false, false},
        PauseCase{"MouseButton", "+50 key up ESC\n+50 mouse down\n", false, false},
        PauseCase{"JoystickButton", "+50 key up ESC\n+50 joy button 0 down\n", false, false},
        PauseCase{"EscAgainAborts", "+50 key up ESC\n+50 key down ESC\n", true, false},
        PauseCase{"HeldEscDoesNotAbort", "+3000 key up ESC\n+50 key down BACK\n", false, false},
        PauseCase{"CloseEndsIt", "+50 key up ESC\n+50 close\n", false, true}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(WavePlayTest, HyperspaceIntroRunsItsThreePhases) {
  int64_t before = platform::headless::FramesPresented();
  HyperspaceIntro();
  EXPECT_EQ(platform::headless::FramesPresented() - before, 324 + 24 + 109);
  EXPECT_EQ(starSpeed, 1);
  EXPECT_EQ(shipX, 312);
  EXPECT_FALSE(abortGame);
  EXPECT_TRUE(Trace().empty());  // not frames of play
}

TEST_F(WavePlayTest, AbortDuringTheIntroSkipsItsRest) {
  lives = 3;
  RunScriptFromNow("+1000 key down ESC\n+100 key up ESC\n+100 key down ESC\n+100 key up ESC\n");
  int64_t before = platform::headless::FramesPresented();
  HyperspaceIntro();
  EXPECT_LT(platform::headless::FramesPresented() - before, 100);
  EXPECT_TRUE(abortGame);
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(starSpeed, 1);
}

}  // namespace
