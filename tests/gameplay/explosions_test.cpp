#include "gameplay/explosions.h"

#include "gameplay/world_fixture.h"

namespace {

class ExplosionsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetExplosions();
  }
};

// The sprites an explosion shows, frame by frame, spawned before the update
// pass as every caller does.
std::vector<int32_t> SpritesShown(int32_t y, int32_t dy, int32_t base) {
  SpawnExplosion(100, y, dy, base);
  std::vector<int32_t> shown;
  for (int frame = 0; frame < 40; ++frame) {
    UpdateExplosions();
    if (!ExplosionHead.next) break;
    shown.push_back(ExplosionHead.next->sprite);
  }
  return shown;
}

TEST_F(ExplosionsTest, LastsTwentyFramesThroughSevenSprites) {
  std::vector<int32_t> expected = {47, 47, 48, 48, 48, 47, 47, 47, 49, 49,
                                   49, 50, 50, 50, 49, 49, 49, 50, 50, 50};
  EXPECT_EQ(SpritesShown(100, 1, 0), expected);
  for (int32_t& s : expected) s += 4;
  EXPECT_EQ(SpritesShown(100, 3, 4), expected);
  EXPECT_EQ(explosionStack.top, 9);
}

TEST_F(ExplosionsTest, DriftsAndVanishesAtTheShipRow) {
  struct Case {
    int32_t y, dy;
    size_t framesShown;
  } cases[] = {
      {450, 0, 0},   // at the ship's row: never drawn
      {449, 0, 20},  // just above it: the whole animation
      {440, 1, 9},   // drifting into it
      {430, 2, 9},
  };
  for (const Case& c : cases) {
    ResetExplosions();
    EXPECT_EQ(SpritesShown(c.y, c.dy, 0).size(), c.framesShown) << c.y << " " << c.dy;
  }
  ResetExplosions();
  SpawnExplosion(10, 100, 2, 0);
  for (int i = 0; i < 5; ++i) UpdateExplosions();
  EXPECT_EQ(ExplosionHead.next->y, 110);
}

TEST_F(ExplosionsTest, TheEleventhIsDropped) {
  for (int i = 0; i < 11; ++i) SpawnExplosion(40 * i, 100, 0, 0);
  EXPECT_EQ(ExplosionsInFlight(), 10);
  int n = 0;
  for (Explosion* e = ExplosionHead.next; e; e = e->next) {
    EXPECT_NE(e->x, 400);
    ++n;
  }
  EXPECT_EQ(n, 10);
  EXPECT_EQ(ExplosionHead.next->x, 360);  // the newest is first
}

}  // namespace
