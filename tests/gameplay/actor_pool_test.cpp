/*
 * Tests the fixed actor pool: spawning takes records in order, hits are tested against a box round
 * each live actor, kills add points to a score that wraps and unlink the actor, and each step
 * animates the sprite and fires. The fixture clears actors, explosions, enemy shots, the score and
 * the two play flags before each test, so every case starts with an empty live list and score 0.
 */
#include "gameplay/actor_pool.h"

#include "app/game.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/world_fixture.h"

namespace {

class ActorPoolTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetActors();
    ResetExplosions();
    ResetEnemyShots();
    score = 0;
    playInterrupted = false;
    shipDestroyed = false;
  }
};

TEST_F(ActorPoolTest, ShotOverlappingTwoActorsDestroysOnlyTheEarlierOneOnce) {
  Actor* first = SpawnBouncer(kTestKind, 100, 100, 0);
  Actor* second = SpawnBouncer(kTestKind, 104, 100, 0);
  ASSERT_EQ(LiveActors(), (std::vector<Actor*>{first, second}));

  // A shot at x 104 falls in both actors' boxes; only the first in the live list is killed, adding
  // its 100 points and starting an explosion at its x of 100.
  EXPECT_TRUE(HitActorAt(104, 100));
  EXPECT_EQ(LiveActors(), std::vector<Actor*>{second});
  EXPECT_EQ(LiveActorCount(), 1);
  EXPECT_EQ(score, 100);
  EXPECT_FALSE(playInterrupted);
  EXPECT_EQ(ExplosionHead.next->x, 100);
  EXPECT_EQ(ExplosionHead.next->dy, 1);

  // The unlinked actor is out of reach: the next hit finds the second one.
  EXPECT_TRUE(HitActorAt(104, 100));
  EXPECT_EQ(LiveActorCount(), 0);
  EXPECT_EQ(score, 200);
  EXPECT_TRUE(playInterrupted);  // the last kill ends the stretch at once
  EXPECT_FALSE(HitActorAt(104, 100));
  EXPECT_EQ(score, 200);
}

// With the actor at (100, 100) a hit needs sx in 92..115 and sy in 92..115; each pair of cases
// sits one step inside and one step outside an edge.
TEST_F(ActorPoolTest, HitTestEdges) {
  struct Case {
    int32_t sx, sy;
    bool hit;
  } cases[] = {
      {92, 100, true},  {91, 100, false},  // a.x <= sx + 8
      {115, 100, true}, {116, 100, false},  // a.x + 16 > sx
      {100, 92, true},  {100, 91, false},
      {100, 115, true}, {100, 116, false},
  };
  for (const Case& c : cases) {
    ResetActors();
    SpawnBouncer(kTestKind, 100, 100, 0);
    EXPECT_EQ(HitActorAt(c.sx, c.sy), c.hit) << c.sx << "," << c.sy;
  }
}

TEST_F(ActorPoolTest, ScoreWrapsToZeroPastTheLimit) {
  struct Case {
    int32_t before, points, after;
  } cases[] = {
      {9999900, 150, 0},
      {9999849, 150, 9999999},
      {0, 750, 750},
  };
  // 9999900 + 150 passes 9999999 and becomes 0, while 9999849 + 150 lands exactly on 9999999 and
  // is kept.
  for (const Case& c : cases) {
    ResetActors();
    Actor* a = SpawnBouncer(kTestKind, 10, 10, 0);
    a->points = c.points;
    score = c.before;
    ASSERT_TRUE(HitActorAt(10, 10));
    EXPECT_EQ(score, c.after) << c.before << " + " << c.points;
  }
}

TEST_F(ActorPoolTest, FiftyFirstSpawnGetsARecordOutsideThePool) {
  // Fills every pool record; the next spawn's record is not linked into the live list, so the
  // count stays at the pool size and the pool's last record still ends the list.
  for (int i = 0; i < kActorPoolSize; ++i) SpawnBouncer(kTestKind, 0, 0, 0);
  Actor* extra = SpawnBouncer(kTestKind, 300, 300, 0);
  EXPECT_TRUE(extra < ActorPool || extra >= ActorPool + kActorPoolSize);
  EXPECT_EQ(LiveActorCount(), kActorPoolSize);
  std::vector<Actor*> live = LiveActors();
  ASSERT_EQ(live.size(), static_cast<size_t>(kActorPoolSize));
  EXPECT_EQ(live.back(), &ActorPool[kActorPoolSize - 1]);
  EXPECT_EQ(live.back()->next, nullptr);
  // Never hit, never updated.
  EXPECT_FALSE(HitActorAt(300, 300));
  UpdateActors();
  EXPECT_EQ(extra->x, 300);
}

TEST_F(ActorPoolTest, SpawnTakesTheLowestFreeRecordAndArmsTheFireDelay) {
  // Forty rounds sample the random delay, which must fall in 30..150 every time.
  for (int round = 0; round < 40; ++round) {
    ResetActors();
    Actor* a = SpawnActor();
    EXPECT_EQ(a, &ActorPool[0]);
    EXPECT_EQ(a->onHit, KillActor);
    EXPECT_GE(a->fireDelay, 30);
    EXPECT_LE(a->fireDelay, 150);
  }
  // A destroyed actor's record stays taken until the next reset.
  ResetActors();
  Actor* a = SpawnBouncer(kTestKind, 50, 50, 0);
  ASSERT_TRUE(HitActorAt(50, 50));
  // The killed record at index 0 is not reused, so the next spawn gets index 1.
  EXPECT_EQ(SpawnActor(), a + 1);
}

TEST_F(ActorPoolTest, StepAnimatesEverySixthFrameAndFiresFromTheCentre) {
  Actor* a = SpawnBouncer(kTestKind, 200, 120, 0);
  a->frameIndex = 0;
  a->sprite = kTestKind.frames[0];
  a->animDelay = 5;
  // Holds fire while sprites are counted.
  a->fireDelay = 1000;
  std::vector<int> sprites;
  // Starting with animDelay 5 gives five steps on sprite 10; each later sprite lasts six steps, so
  // the 24th step wraps back to 10.
  for (int i = 0; i < 24; ++i) {
    ActorStep(a);
    sprites.push_back(a->sprite);
  }
  // kTestKind animates 10, 11, 12, 13.
  std::vector<int> expected = {10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 12,
                               12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 10};
  EXPECT_EQ(sprites, expected);

  a->fireDelay = 1;
  // A delay of 1 fires on the second step, not the first; the shot starts 4 right of and 4 below
  // the actor, at 204, 124, and the delay is rearmed to 30 plus a multiple of 16, at most 78.
  ActorStep(a);
  EXPECT_EQ(EnemyShotsInFlight(), 0);
  ActorStep(a);
  ASSERT_EQ(EnemyShotsInFlight(), 1);
  EXPECT_EQ(EnemyShotHead.next->x, 204);
  EXPECT_EQ(EnemyShotHead.next->y, 124);
  EXPECT_TRUE(a->fireDelay == 30 || a->fireDelay == 46 || a->fireDelay == 62 ||
              a->fireDelay == 78)
      << a->fireDelay;
}

TEST_F(ActorPoolTest, RearmGivesEveryLiveActorAFreshDelay) {
  // Each delay is zeroed first, so an actor the rearm skipped would fail the range check.
  for (int i = 0; i < 10; ++i) SpawnBouncer(kTestKind, 20 * i, 0, 0)->fireDelay = 0;
  RearmActors();
  for (Actor* a : LiveActors()) {
    EXPECT_GE(a->fireDelay, 30);
    EXPECT_LE(a->fireDelay, 150);
  }
}

}  // namespace
