/*
 * Tests the three laser records: slots are handed out from the top of a stack, each shot adds 5 to
 * the gun temperature, a shot fired from the ship row lives 74 updates, and enemy shots are tested
 * before enemies.
 */
#include "gameplay/laser_shots.h"

#include "app/game.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/player_ship.h"
#include "gameplay/world_fixture.h"

namespace {

class LaserShotsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetLasers();
    ResetActors();
    ResetEnemyShots();
    ResetExplosions();
    ResetGun();
  }
};

// The low bit of `active` marks a record in use; slots come back in array order, not in firing
// order.
std::vector<uint32_t> ActiveSlots() {
  std::vector<uint32_t> slots;
  for (const LaserShot& s : LaserShots)
    if (s.active & 1) slots.push_back(s.slot);
  return slots;
}

TEST_F(LaserShotsTest, RecordsComeOffTheStackFromTheTopAndTheFourthIsRefused) {
  FireLaser(100, 450);
  EXPECT_EQ(ActiveSlots(), std::vector<uint32_t>{2});
  FireLaser(200, 450);
  FireLaser(300, 450);
  EXPECT_EQ(ActiveSlots(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(LaserShots[2].x, 100);
  EXPECT_EQ(LaserShots[0].x, 300);
  EXPECT_EQ(gunTemperature, 15);
  FireLaser(400, 450);  // nothing: no record, no heat
  EXPECT_EQ(gunTemperature, 15);
  EXPECT_EQ(LasersInFlight(), 3);

  // Free the middle one by hitting an actor; it is the next handed out.
  SpawnBouncer(kTestKind, 200, 440, 0);
  // The laser at x 200 meets the bouncer on its first update, so slot 1 goes back on top of the
  // stack.
  UpdateLasers();
  EXPECT_EQ(ActiveSlots(), (std::vector<uint32_t>{0, 2}));
  FireLaser(500, 450);
  EXPECT_EQ(ActiveSlots(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(LaserShots[1].x, 500);
}

TEST_F(LaserShotsTest, AShotFromTheShipRowIsFreedOnItsSeventyFifthUpdate) {
  FireLaser(316, 450);
  for (int i = 1; i < 75; ++i) {
    UpdateLasers();
    ASSERT_EQ(LasersInFlight(), 1) << "update " << i;
  }
  // The shot climbs 6 pixels per update: 450 - 74 * 6 = 6. Its frame counts through 0 to 3.
  EXPECT_EQ(LaserShots[2].y, 6);
  EXPECT_EQ(LaserShots[2].frame, 74 % 4);
  UpdateLasers();
  EXPECT_EQ(LasersInFlight(), 0);
  // With all three records free, the stack top is back at 2.
  EXPECT_EQ(laserStack.top, 2);
}

TEST_F(LaserShotsTest, EnemyShotsAreTestedBeforeEnemies) {
  Actor* a = SpawnBouncer(kTestKind, 100, 200, 0);
  FireEnemyShot(100, 200);
  // This laser overlaps both the enemy shot and the actor at 100,200. The shot is found first and
  // takes the laser, so the actor survives until the second laser.
  FireLaser(100, 206);
  UpdateLasers();
  EXPECT_EQ(LasersInFlight(), 0);
  EXPECT_EQ(EnemyShotsInFlight(), 0);
  EXPECT_EQ(LiveActors(), std::vector<Actor*>{a});

  FireLaser(100, 206);
  UpdateLasers();
  EXPECT_EQ(LiveActorCount(), 0);
}

}  // namespace
