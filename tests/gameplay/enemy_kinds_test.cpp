/*
 * Tests the movement of each enemy kind and of the formation controllers by placing an actor,
 * running single updates and checking its position, velocity, angle and the update function it
 * switches to. Offsets come from the direction table, read through S and C. The fixture clears
 * actors and shots, sets the shot limit to 0 and zeroes the formation's position and velocity, and
 * Step holds each actor's fire, so only movement is exercised. The last tests kill actors through
 * their own hit functions to check how wave speeds rise as enemies are lost.
 */
#include "gameplay/enemy_kinds.h"

#include "app/game.h"
#include "gameplay/direction_table.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/wave_scripts.h"
#include "gameplay/world_fixture.h"

namespace {

class EnemyKindsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetActors();
    ResetEnemyShots();
    SetEnemyShotLimit(0);  // patterns only; no shots
    Formation.x = Formation.y = Formation.px = Formation.py = 0;
  }
  // Runs one update of `a` with firing held off.
  static void Step(Actor* a) {
    // A large delay keeps this update from firing.
    a->fireDelay = 1000;
    a->update(a);
  }
};

// Table entries are 150 times the sine and cosine of whole degree a, truncated; C(30) is 129 and
// S(30) is 75.
int32_t S(int32_t a) { return DirectionTable[a].s; }
int32_t C(int32_t a) { return DirectionTable[a].c; }

TEST_F(EnemyKindsTest, BouncerTurnsAtBothEdges) {
  struct Case {
    int32_t x, dx, wantX, wantDx;
  } cases[] = {
      {2, -2, 0, 2}, {1, -4, 0, 4}, {300, 4, 304, 4}, {622, 2, 624, 2}, {623, 2, 624, -2},
  };
  // x is held to 0..624 and px, the step, reverses: 2 - 2 reaches 0 and turns; 622 + 2 reaches 624
  // and keeps going; 623 + 2 would be 625, so x is held at 624 and turns.
  for (const Case& c : cases) {
    Actor* a = SpawnBouncer(kTestKind, c.x, 50, c.dx);
    Step(a);
    EXPECT_EQ(a->x, c.wantX) << c.x << " " << c.dx;
    EXPECT_EQ(a->px, c.wantDx) << c.x << " " << c.dx;
  }
}

TEST_F(EnemyKindsTest, RingAngleWrapsToTheEnds) {
  struct Case {
    int32_t angle, step, want;
  } cases[] = {
      {1, -3, 359}, {2, -3, 359}, {3, -3, 0}, {356, 3, 359}, {357, 3, 0}, {358, 3, 0},
  };
  // The angle is not taken modulo 360: going below 0 gives 359 and going past 359 gives 0, so 358
  // + 3 is 0, not 1; half and full rings both behave this way.
  for (bool full : {false, true}) {
    for (const Case& c : cases) {
      Actor* a = SpawnRing(kTestKind, 300, 150, c.angle, c.step, 0, full);
      Step(a);
      EXPECT_EQ(a->angle, c.want) << c.angle << " " << c.step << " full " << full;
    }
  }
}

TEST_F(EnemyKindsTest, RingCentreBouncesAndReversesTheSpin) {
  struct Case {
    bool full;
    int32_t cx, drift, wantCx, wantDrift, wantStep;
  } cases[] = {
      {false, 76, -2, 75, 2, 3},   {false, 77, -2, 75, -2, -3},
      {false, 539, 2, 541, 2, -3}, {false, 540, 2, 541, -2, 3},
      {true, 151, -2, 150, 2, 3},  {true, 474, 1, 474, -1, 3},
      {true, 473, 1, 474, 1, -3},
  };
  // The centre in px moves by drift and is held to 75..541 for half rings and 150..474 for full
  // ones; only a clamp reverses drift and flips angleStep, so 76 - 2 = 74 is held at 75 and turns,
  // while 77 - 2 = 75 does not.
  for (const Case& c : cases) {
    Actor* a = SpawnRing(kTestKind, c.cx, 150, 90, -3, c.drift, c.full);
    Step(a);
    EXPECT_EQ(a->px, c.wantCx) << c.cx;
    EXPECT_EQ(a->drift, c.wantDrift) << c.cx;
    EXPECT_EQ(a->angleStep, c.wantStep) << c.cx;
  }
}

TEST_F(EnemyKindsTest, HalfRingIsHalvedAndCarriedByTheFormationFullRingIsNot) {
  Formation.y = 10;
  Actor* half = SpawnRing(kTestKind, 160, 91, 30, -3, 0, false);
  Actor* full = SpawnRing(kTestKind, 160, 166, 210, 2, 0, true);
  // Both are placed at the angle they start with. The half ring halves C(30) = 129 and S(30) = 75
  // and adds the formation's y of 10; the full ring at 210 uses the whole offsets and ignores the
  // formation.
  Step(half);
  Step(full);
  EXPECT_EQ(half->x, 160 + 129 / 2);
  EXPECT_EQ(half->y, 91 + 75 / 2 + 10);
  EXPECT_EQ(full->x, 160 - 129);
  EXPECT_EQ(full->y, 166 - 75);
}

TEST_F(EnemyKindsTest, LoopersStartOnTheCircleOfTheirPhase) {
  struct Case {
    int32_t phase;
    ActorUpdateFn update;
    int32_t angle, centreX;
  } cases[] = {
      {0, LoopLeft, 0, 162},     {352, LoopLeft, 352, 162}, {360, LoopLeft, 0, 162},
      {368, LoopRight, 8, 462},  {704, LoopRight, 344, 462},
  };
  // Phases 0 to 360 start on the left circle, centred at x 162, with the phase as angle and 360
  // becoming 0; higher phases start on the right circle at 462 with the phase less 360.
  for (const Case& c : cases) {
    Actor* a = SpawnLooper(kTestKind, c.phase);
    EXPECT_EQ(a->update, c.update) << c.phase;
    EXPECT_EQ(a->angle, c.angle) << c.phase;
    EXPECT_EQ(a->px, c.centreX) << c.phase;
    EXPECT_EQ(a->py, 150) << c.phase;
  }
  // The two circles touch where a looper changes over.
  Actor* left = SpawnLooper(kTestKind, 360);
  // At angle 0 the left circle's rightmost point is 162 + 150 = 312, which is also 462 - 150, the
  // right circle's leftmost point.
  Step(left);
  EXPECT_EQ(left->x, 312);
}

TEST_F(EnemyKindsTest, LoopersChangeCircleAfterDrawingWithTheOldCentre) {
  Formation.y = 4;
  Actor* a = SpawnLooper(kTestKind, 357);
  // The position uses angle 357 and centre 162, before the switch; the actor then runs LoopRight
  // at angle 359 about 462. y adds half the sine and the formation's y of 4.
  Step(a);
  EXPECT_EQ(a->x, 162 + C(357));
  EXPECT_EQ(a->y, 150 + S(357) / 2 + 4);
  EXPECT_EQ(a->update, LoopRight);
  EXPECT_EQ(a->angle, 359);
  EXPECT_EQ(a->px, 462);

  Actor* b = SpawnLooper(kTestKind, 362);  // right circle, angle 2
  Step(b);
  // The right circle reads the table at its angle plus 180, so angle 2 uses C(182) and S(182).
  EXPECT_EQ(b->x, 462 + C(182));
  EXPECT_EQ(b->y, 150 + S(182) / 2 + 4);
  EXPECT_EQ(b->update, LoopLeft);
  EXPECT_EQ(b->angle, 0);
  EXPECT_EQ(b->px, 162);
}

TEST_F(EnemyKindsTest, SwayersChangeSidesAfterDrawingWithTheOldCentre) {
  Formation.x = 100;
  Actor* a = SpawnSwayer(kTestKind, 358);
  Step(a);
  // Swayers halve the cosine and add the formation's x, but use the whole sine about y 160; the
  // side centres are 0 on the left and 150 on the right.
  EXPECT_EQ(a->x, 0 + C(358) / 2 + 100);
  EXPECT_EQ(a->y, 160 + S(358));
  EXPECT_EQ(a->update, SwayRight);
  EXPECT_EQ(a->angle, 359);
  EXPECT_EQ(a->px, 150);

  Actor* b = SpawnSwayer(kTestKind, 361);  // right side, angle 1
  Step(b);
  // As with loopers, the right side reads the table at its angle plus 180.
  EXPECT_EQ(b->x, 150 + C(181) / 2 + 100);
  EXPECT_EQ(b->y, 160 + S(181));
  EXPECT_EQ(b->update, SwayLeft);
  EXPECT_EQ(b->angle, 0);
  EXPECT_EQ(b->px, 0);

  // Phase 360 stays on the left, while 368 goes right with angle 8.
  EXPECT_EQ(SpawnSwayer(kTestKind, 360)->update, SwayLeft);
  Actor* c = SpawnSwayer(kTestKind, 368);
  EXPECT_EQ(c->update, SwayRight);
  EXPECT_EQ(c->angle, 8);
}

TEST_F(EnemyKindsTest, OrbiterStepsBackwardsRoundAnEllipse) {
  orbitSpeed = 1;
  Actor* a = SpawnOrbiter(kTestKind, 312, 102, 0);
  Step(a);
  // At angle 0 the orbiter sits 300 right of x 312, then its angle drops by orbitSpeed to 359. At
  // 90 it is at y + 100 and at 270 at y - 100, so the ellipse spans 300 across each side and 100
  // up and down.
  EXPECT_EQ(a->x, 612);
  EXPECT_EQ(a->y, 102);
  EXPECT_EQ(a->angle, 359);
  a->angle = 90;
  Step(a);
  EXPECT_EQ(a->x, 312);
  EXPECT_EQ(a->y, 102 + 100);
  a->angle = 270;
  Step(a);
  EXPECT_EQ(a->y, 102 - 100);
}

TEST_F(EnemyKindsTest, BreakawayHoldsForItsTimerThenRoamsFreely) {
  // Forty spawns sample the random timer and directions; x is kept and y gets 16 added, 32
  // becoming 48.
  for (int i = 0; i < 40; ++i) {
    ResetActors();
    Actor* a = SpawnBreakaway(kTestKind, 17, 32);
    EXPECT_GE(a->timer, 300);
    EXPECT_LE(a->timer, 1513);
    EXPECT_TRUE(a->px == 4 || a->px == -4);
    EXPECT_TRUE(a->py == 2 || a->py == -2);
    EXPECT_EQ(a->x, 17);
    EXPECT_EQ(a->y, 48);
  }
  ResetActors();
  Actor* a = SpawnBreakaway(kTestKind, 17, 32);
  a->timer = 300;
  Formation.x = 5;
  Formation.y = 7;
  // A timer of 300 holds for 300 steps and releases on the 301st. While holding, the formation's
  // 5, 7 is added to the spawn point, so release leaves the actor at 22, 55.
  for (int i = 0; i < 300; ++i) Step(a);
  EXPECT_EQ(a->update, Hold);
  Step(a);  // the 301st frame: the timer runs out
  EXPECT_EQ(a->update, Roam);
  EXPECT_EQ(a->x, 22);
  EXPECT_EQ(a->y, 55);
  a->px = 4;
  a->py = 2;
  Formation.x = 200;
  Step(a);
  EXPECT_EQ(a->x, 26);  // no longer follows the formation
  EXPECT_EQ(a->y, 57);
}

TEST_F(EnemyKindsTest, RoamerBouncesInsideItsBox) {
  struct Case {
    int32_t x, dx, y, dy;
    int32_t wantX, wantDx, wantY, wantDy;
  } cases[] = {
      {2, -4, 100, 2, 0, 4, 102, 2},      {620, 4, 100, 2, 624, -4, 102, 2},
      {619, 4, 100, 2, 623, 4, 102, 2},   {100, 4, 18, -2, 104, 4, 16, 2},
      {100, 4, 265, 2, 104, 4, 266, -2},  {100, 4, 264, 2, 104, 4, 266, 2},
  };
  // x is held to 0..624 and y to 16..266. x turns on reaching 0 or 624, as 620 + 4 does, but not
  // at 623. y turns on reaching 16, while at the bottom 264 + 2 = 266 keeps going and only 265 +
  // 2, held at 266, turns.
  for (const Case& c : cases) {
    Actor* a = SpawnBreakaway(kTestKind, 0, 0);
    a->update = Roam;
    a->x = c.x;
    a->px = c.dx;
    a->y = c.y;
    a->py = c.dy;
    Step(a);
    EXPECT_EQ(a->x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(a->px, c.wantDx) << c.x << "," << c.y;
    EXPECT_EQ(a->y, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(a->py, c.wantDy) << c.x << "," << c.y;
  }
}

TEST_F(EnemyKindsTest, FormationControllersTurnAtTheirLimits) {
  struct Case {
    const char* name;
    ActorUpdateFn controller;
    int32_t x, y, px, py;
    int32_t wantX, wantY, wantPx, wantPy;
    ActorUpdateFn next;
  } cases[] = {
      {"sweep low", SideSweep, 77, 0, -2, 0, 75, 0, 2, 0, SideSweep},
      {"sweep high", SideSweep, 397, 0, 2, 0, 399, 0, -2, 0, SideSweep},
      {"bob low", Bob, 0, -64, 0, -1, 0, -65, 0, 1, Bob},
      {"bob high", Bob, 0, 90, 0, 1, 0, 91, 0, -1, Bob},
      {"sink low", Sink, 0, 1, 0, -1, 0, 0, 0, 1, Sink},
      {"sink high", Sink, 0, 175, 0, 1, 0, 176, 0, -1, Sink},
      {"glide low", Glide, 2, 16, -2, 0, 0, 16, 2, 0, Glide},
      {"glide at limit", Glide, 446, 16, 2, 0, 448, 16, 2, 0, Glide},
      {"glide high", Glide, 447, 16, 2, 0, 448, 16, -2, 0, Glide},
      {"box right", DriftBox, 383, 100, 2, 1, 384, 101, -2, 1, DriftBox},
      {"box top", DriftBox, 100, 17, 2, -1, 102, 16, 2, 1, DriftBox},
      {"box bottom", DriftBox, 100, 226, 2, 1, 102, 226, 2, -1, DriftBox},
      {"march right", MarchRight, 430, 16, 0, 0, 432, 16, 0, 0, MarchRight},
      {"march turns left", MarchRight, 432, 16, 0, 0, 432, 18, 0, 0, MarchLeft},
      {"march turns right", MarchLeft, 2, 18, 0, 0, 1, 20, 0, 0, MarchRight},
      {"march floor", MarchLeft, 1, 315, 0, 0, 1, 316, 0, 0, MarchRight},
      {"march on floor", MarchRight, 432, 316, 0, 0, 432, 316, 0, 0, MarchLeft},
  };
  // UpdateActors runs Formation.update, which moves Formation by px and py and turns it at its
  // limits. Glide reaches 448 without turning and turns only when passing it. The march
  // controllers step x themselves between 1 and 432, drop y by 2 as they change side, and hold y
  // at 316.
  for (const Case& c : cases) {
    Formation.x = c.x;
    Formation.y = c.y;
    Formation.px = c.px;
    Formation.py = c.py;
    Formation.update = c.controller;
    UpdateActors();
    EXPECT_EQ(Formation.x, c.wantX) << c.name;
    EXPECT_EQ(Formation.y, c.wantY) << c.name;
    EXPECT_EQ(Formation.px, c.wantPx) << c.name;
    EXPECT_EQ(Formation.py, c.wantPy) << c.name;
    EXPECT_EQ(Formation.update, c.next) << c.name;
  }
}

TEST_F(EnemyKindsTest, CircuitRunsClockwiseStoppingAtEachCorner) {
  SetUpCircuit(5, 432, 262);
  std::vector<std::pair<int32_t, int32_t>> corners;
  ActorUpdateFn last = Formation.update;
  // A corner is a frame where Formation.update changes; the 1000-frame cap ends the loop even if
  // fewer than five corners appear.
  for (int frame = 0; frame < 1000 && corners.size() < 5; ++frame) {
    UpdateActors();
    if (Formation.update != last) corners.push_back({Formation.x, Formation.y});
    last = Formation.update;
  }
  std::vector<std::pair<int32_t, int32_t>> expected = {
      {432, 16}, {432, 262}, {0, 262}, {0, 16}, {432, 16}};
  EXPECT_EQ(corners, expected);
}

// Kills the first live actor through its own hit function.
void KillFirst() { Formation.next->onHit(&Formation, Formation.next); }

TEST_F(EnemyKindsTest, CircuitWavesSpeedUpEverySixLosses) {
  struct Case {
    int32_t wave;
    int32_t speedAfter[24];  // speed once k + 1 enemies are gone
  } cases[] = {
      {3, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5}},
      {14, {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6}},
  };
  for (const Case& c : cases) {
    SetUpWave(c.wave);
    ASSERT_EQ(LiveActorCount(), 24);
    EXPECT_EQ(Formation.x, 0);
    EXPECT_EQ(Formation.y, 16);
    // Wave 3 starts the circuit at speed 1 and wave 14 at 2; speed rises by 1 at the 6th loss and
    // at every 6th loss after, reaching 5 or 6 when all 24 are gone. Explosions are reset before
    // each kill so each starts with an empty explosion list.
    for (int k = 0; k < 24; ++k) {
      ResetExplosions();
      KillFirst();
      EXPECT_EQ(circuitSpeedX, c.speedAfter[k]) << "wave " << c.wave << " loss " << k + 1;
      EXPECT_EQ(circuitSpeedY, circuitSpeedX);
    }
  }
}

TEST_F(EnemyKindsTest, OrbitSpeedsUpOnceAfterTheThirteenthLoss) {
  SetUpWave(4);
  ASSERT_EQ(LiveActorCount(), 24);
  EXPECT_EQ(orbitThreshold, 11);
  // Speed rises at the 13th loss, when 11 of the 24 remain, the threshold read above; it stays 2
  // through the last loss, and the threshold ends at -2.
  for (int k = 1; k <= 24; ++k) {
    ResetExplosions();
    KillFirst();
    EXPECT_EQ(orbitSpeed, k < 13 ? 1 : 2) << "loss " << k;
  }
  EXPECT_EQ(orbitThreshold, -2);
}

}  // namespace
