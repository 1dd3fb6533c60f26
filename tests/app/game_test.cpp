/*
 * Plays whole games in the traced world and checks three things: the (wave, lives) sequence taken
 * from the trace, the length and colour of the game-over banner, and that a close during the pause
 * ends the game with no game-over frames.
 */
#include "app/game.h"

#include <utility>

#include "app/wave_play.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "traced_world.h"

namespace {

using GameTest = TracedWorldTest;

TEST_F(GameTest, WavesCycleAndWavesFiveAndTenGrantAShip) {
  // Skip every wave, then abort from the pause in the second cycle.
  RunScriptFromNow(
      "+0 key down SHIFT\n+0 key down CONTROL\n+0 key down PRIOR\n"
      "+62000 key up PRIOR\n+0 key up CONTROL\n+0 key up SHIFT\n"
      "+100 key down ESC\n+100 key up ESC\n+100 key down ESC\n+100 key up ESC\n"
      "+5000 close\n");
  RunGame(false);
  std::vector<TraceLine> t = Trace();
  ASSERT_FALSE(t.empty());

  // Only the points where the pair changes are kept, so a long wave counts once.
  std::vector<std::pair<int32_t, int32_t>> seen;  // (wave, lives) as they change
  for (const TraceLine& line : t)
    if (seen.empty() || seen.back() != std::make_pair(line.wave, line.lives))
      seen.push_back({line.wave, line.lives});
  std::vector<std::pair<int32_t, int32_t>> expected;
  int32_t ships = 3;
  for (int n = 0; n < 30; ++n) {
    // Waves run from 1 to 14 and start over, and a ship is added on entering waves 6 and 11, that
    // is, after waves 5 and 10. For example, n = 5 gives wave 6 with 4 ships, and n = 14 gives
    // wave 1 again.
    int32_t w = n % 14 + 1;
    if (w == 6 || w == 11) ++ships;
    expected.push_back({w, ships});
  }
  // At least 17 changes means the run reached the second cycle, where the abort happens.
  ASSERT_GE(seen.size(), 17u);
  ASSERT_LE(seen.size(), expected.size());
  expected.resize(seen.size());
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(abortGame);
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(score, 0);
}

TEST_F(GameTest, GameOverShowsItsBannerForThreeHundredFrames) {
  GameOver();
  EXPECT_EQ(Trace().size(), 300u);
  // The banner is red (frame value 66) on the last presented frame.
  std::vector<uint8_t> frame = platform::headless::FrameValues();
  int red = 0;
  for (int y = 160; y < 180; ++y)
    for (int x = 0; x < 640; ++x) red += frame[y * 640 + x] == 66;
  EXPECT_GT(red, 0);
}

TEST_F(GameTest, ClosingDuringThePauseEndsTheGameWithoutGameOver) {
  RunScriptFromNow("+1000 key down ESC\n+100 key up ESC\n+100 close\n");
  RunGame(false);
  EXPECT_NE(QuitRequested, 0);
  EXPECT_FALSE(abortGame);
  std::vector<TraceLine> t = Trace();
  // A game over would have added 300 frames.
  EXPECT_LT(t.size(), 100u);  // no game-over frames after the close
  EXPECT_EQ(t.back().wave, 1);
}

}  // namespace
