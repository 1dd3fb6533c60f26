/*
 * Tests the enemy shot pool: how the limit caps shots in flight, how shots meet the ship, how a
 * laser shot destroys one, and how records return to the free stack of ten. Each test starts from
 * SetUp, which resets shots, explosions and the ship and clears the destroyed and interrupted
 * flags. Lives start at 3 so that a single hit shows as 2.
 */
#include "gameplay/enemy_shots.h"

#include <algorithm>

#include "app/game.h"
#include "gameplay/explosions.h"
#include "gameplay/player_ship.h"
#include "gameplay/world_fixture.h"

namespace {

class EnemyShotsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetEnemyShots();
    ResetExplosions();
    ResetShip();
    shipDestroyed = false;
    playInterrupted = false;
    lives = 3;
  }
};

// By these cases, limits above 10 or below 0 act as 10, the size of the pool, and 0 stops all
// firing.
TEST_F(EnemyShotsTest, TheLimitCapsShotsInFlight) {
  struct Case {
    int32_t limit, requests, inFlight;
  } cases[] = {
      {5, 6, 5}, {0, 3, 0}, {10, 12, 10}, {11, 12, 10}, {-1, 12, 10}, {1, 2, 1},
  };
  for (const Case& c : cases) {
    ResetEnemyShots();
    SetEnemyShotLimit(c.limit);
    // Shots are spaced 10 pixels apart, so none of them stands on another.
    for (int i = 0; i < c.requests; ++i) FireEnemyShot(10 * i, 0);
    EXPECT_EQ(EnemyShotsInFlight(), c.inFlight) << "limit " << c.limit;
  }
}

TEST_F(EnemyShotsTest, NoShotIsFiredWhileTheShipIsDestroyed) {
  shipDestroyed = true;
  FireEnemyShot(100, 100);
  EXPECT_EQ(EnemyShotsInFlight(), 0);
  shipDestroyed = false;
  FireEnemyShot(100, 100);
  EXPECT_EQ(EnemyShotsInFlight(), 1);
}

// By this file's tests, argument 1 moves a shot 5 pixels per update and 0 moves it 6, so `speed ==
// 5` picks the matching setting.
TEST_F(EnemyShotsTest, EveryShotOverTheShipMeetsItBeforeLeaving) {
  // Whatever its speed and the row it falls from, a shot is tested against
  // the ship at least once before it leaves at y 458.
  for (int32_t speed : {5, 6}) {
    for (int32_t startY = 380; startY < 450; ++startY) {
      ResetEnemyShots();
      ResetShip();
      shipDestroyed = false;
      lives = 3;
      SetEnemyShotSpeed(speed == 5);
      FireEnemyShot(shipX + 4, startY);
      // The loop stops early once no shot is left; 20 frames is more than either speed needs to
      // pass y 458.
      for (int frame = 0; frame < 20 && EnemyShotsInFlight(); ++frame) UpdateEnemyShots();
      EXPECT_TRUE(shipDestroyed) << "speed " << speed << " from y " << startY;
      EXPECT_EQ(lives, 2);
      EXPECT_EQ(EnemyShotsInFlight(), 0);
    }
  }
}

// Offsets -8 and 15 hit while -9 and 16 miss, so the hit span runs from shipX - 8 to shipX + 15,
// which is 24 columns.
TEST_F(EnemyShotsTest, ShipHitTestEdges) {
  struct Case {
    int32_t dx;
    bool hits;
  } cases[] = {{-8, true}, {-9, false}, {15, true}, {16, false}};
  for (const Case& c : cases) {
    ResetEnemyShots();
    SetEnemyShotSpeed(1);
    shipDestroyed = false;
    FireEnemyShot(shipX + c.dx, 440);
    UpdateEnemyShots();
    UpdateEnemyShots();  // now at y 450, level with the ship
    EXPECT_EQ(shipDestroyed, c.hits) << c.dx;
    // Eight more updates at 5 pixels take the shot from 450 to 490, well past the exit row.
    for (int frame = 0; frame < 8; ++frame) UpdateEnemyShots();
    EXPECT_EQ(EnemyShotsInFlight(), 0) << c.dx;
  }
}

// Both shots must leave the list, even though only the first one costs a life.
TEST_F(EnemyShotsTest, ShotsStillVanishAtTheLastPositionOfADestroyedShip) {
  FireEnemyShot(shipX, 445);
  FireEnemyShot(shipX + 2, 440);
  for (int frame = 0; frame < 4; ++frame) UpdateEnemyShots();
  EXPECT_EQ(lives, 2);  // the second shot finds the ship already gone
  EXPECT_EQ(EnemyShotsInFlight(), 0);
}

// The cases show the laser catching a shot from x 93 to 107, which is 7 either side, and from y
// 193 down to, but not including, 208. The explosion takes the shot's place, a drift of 3 and
// sprite base 4.
TEST_F(EnemyShotsTest, LaserDestroysTheFirstOverlappingShotLeavingAnExplosion) {
  struct Case {
    int32_t sx, sy;
    bool hit;
  } cases[] = {
      {100, 200, true},  {93, 200, true},  {92, 200, false}, {107, 200, true},
      {108, 200, false}, {100, 193, true}, {100, 192, false}, {100, 208, false},
  };
  for (const Case& c : cases) {
    ResetEnemyShots();
    ResetExplosions();
    SetEnemyShotSpeed(0);
    FireEnemyShot(100, 200);
    EXPECT_EQ(HitEnemyShotAt(c.sx, c.sy), c.hit) << c.sx << "," << c.sy;
    EXPECT_EQ(EnemyShotsInFlight(), c.hit ? 0 : 1);
    if (c.hit) {
      ASSERT_EQ(ExplosionsInFlight(), 1);
      EXPECT_EQ(ExplosionHead.next->x, 100);
      EXPECT_EQ(ExplosionHead.next->y, 200);
      EXPECT_EQ(ExplosionHead.next->dy, 3);  // half of speed 6
      EXPECT_EQ(ExplosionHead.next->sprite, 47 + 4);
    }
  }
  // The newest shot is first in the list and is the one destroyed.
  ResetEnemyShots();
  FireEnemyShot(100, 200);
  FireEnemyShot(104, 200);
  // x 102 lies within 7 of both shots; the one at 104 was fired last and is removed, which leaves
  // the one at 100.
  ASSERT_TRUE(HitEnemyShotAt(102, 200));
  EXPECT_EQ(EnemyShotHead.next->x, 100);
}

TEST_F(EnemyShotsTest, RecordsGoBackOnTheFreeStack) {
  for (int i = 0; i < 10; ++i) FireEnemyShot(20 * i, 0);
  // A top of -1 means all ten records are taken.
  EXPECT_EQ(shotStack.top, -1);
  FireEnemyShot(0, 0);  // no free record: refused
  EXPECT_EQ(EnemyShotsInFlight(), 10);
  for (int frame = 0; frame < 100; ++frame) UpdateEnemyShots();
  // Once every shot has left, all ten indexes are back and the top is 9.
  EXPECT_EQ(shotStack.top, 9);
  EXPECT_EQ(EnemyShotHead.next, nullptr);
  // Every index is free exactly once.
  std::vector<bool> seen(10);
  for (uint32_t slot : shotStack.slots) seen.at(slot) = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 10);
}

}  // namespace
