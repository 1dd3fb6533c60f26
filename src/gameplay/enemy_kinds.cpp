/*
 * Enemy movement patterns, their spawners and the formation controllers. Each spawner claims an
 * actor through SpawnKind, keeps its pattern's parameters in the actor's general fields and sets
 * update. Patterns that follow the group add Formation.x or Formation.y, which the controller
 * installed by a SetUp function advances each tick before any actor moves. Loop and sway patterns
 * hand over to their mirror image by swapping update. Circuit and orbit pace live in file-level
 * variables that KillAndHurry and KillAndSpin raise as the wave thins. PlaceForFirstFrame sets
 * initial positions without advancing any state.
 */
#include "gameplay/enemy_kinds.h"

#include "base/game_utils.h"
#include "gameplay/direction_table.h"

// Pace shared by every circuit actor; circuitThreshold is the live count at which the next
// speed-up happens.
int32_t circuitSpeedX, circuitSpeedY, circuitThreshold;
int32_t circuitRight, circuitBottom;
int32_t orbitSpeed, orbitThreshold;

void ResetFormationPace() {
  circuitSpeedX = circuitSpeedY = circuitThreshold = 0;
  circuitRight = circuitBottom = 0;
  orbitSpeed = orbitThreshold = 0;
}

namespace {

// These read DirectionTable, so angles must lie in 0..359 and the table must already be built.
int32_t S(int32_t a) { return DirectionTable[a].s; }
int32_t C(int32_t a) { return DirectionTable[a].c; }

// The opposite point of a circle, for the right-hand loops and sways.
int32_t Opposite(int32_t angle) {
  // 300 gives 120, 90 gives 270.
  int32_t t = angle + 180;
  return t >= 360 ? t - 360 : t;
}

// Where a pattern puts its actor, for the formation `f`.
void PlaceHalfRing(Actor* a, const Actor& f) {
  // Half the radius, so x swings 75 either side of the centre.
  a->x = a->px + C(a->angle) / 2;
  a->y = a->py + S(a->angle) / 2 + f.y;
}
void PlaceFullRing(Actor* a) {
  a->x = a->px + C(a->angle);
  a->y = a->py + S(a->angle);
}
void PlaceEllipse(Actor* a) {
  // An ellipse 300 wide and 100 high: 2 × 150 across, 2 × 150 / 3 down.
  a->x = a->px + 2 * C(a->angle);
  a->y = a->py + (2 * S(a->angle)) / 3;
}
void PlaceLoopLeft(Actor* a, const Actor& f) {
  a->x = a->px + C(a->angle);
  a->y = a->py + S(a->angle) / 2 + f.y;
}
void PlaceLoopRight(Actor* a, const Actor& f) {
  int32_t t = Opposite(a->angle);
  a->x = a->px + C(t);
  a->y = a->py + S(t) / 2 + f.y;
}
void PlaceSwayLeft(Actor* a, const Actor& f) {
  a->x = a->px + C(a->angle) / 2 + f.x;
  a->y = a->py + S(a->angle);
}
void PlaceSwayRight(Actor* a, const Actor& f) {
  int32_t t = Opposite(a->angle);
  a->x = a->px + C(t) / 2 + f.x;
  a->y = a->py + S(t);
}

// SpawnActor plus what every kind shares: neighbours animate out of step.
Actor* SpawnKind(const EnemyKind& kind) {
  Actor* a = SpawnActor();
  a->frames = kind.frames;
  a->frameCount = kind.frameCount;
  a->points = kind.points;
  // liveCount already counts this actor, so with 4 frames the sixth actor starts on frame 2 with
  // animDelay 1, out of step with its neighbours.
  a->frameIndex = static_cast<uint8_t>(liveCount % kind.frameCount);
  a->sprite = kind.frames[a->frameIndex];
  a->animDelay = liveCount % 5;
  a->animPeriod = 5;
  return a;
}

// Centre limits keep the sprite within 0..624: 75 − 75 and 541 + 75 for the half ring, 150 − 150
// and 474 + 150 for the full ring.
constexpr int32_t kHalfRingLow = 75, kHalfRingHigh = 541;
constexpr int32_t kFullRingLow = 150, kFullRingHigh = 474;

// Both ring kinds: the centre drifts sideways and bounces between limits,
// reversing the spin with it.
void MoveRingCentre(Actor* a, int32_t low, int32_t high) {
  // Reversing angleStep at each wall flips the spin together with the drift.
  a->px += a->drift;
  if (a->px < low) {
    a->px = low;
    a->drift = -a->drift;
    a->angleStep = -a->angleStep;
  }
  if (a->px > high) {
    a->px = high;
    a->drift = -a->drift;
    a->angleStep = -a->angleStep;
  }
}

void StepRingAngle(Actor* a) {
  a->angle += a->angleStep;
  // Wraps to 359 or 0 instead of taking a remainder, so a step of −3 from 1 lands on 359.
  if (a->angle < 0) a->angle = 359;
  if (a->angle >= 360) a->angle = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Spawners.

Actor* SpawnBouncer(const EnemyKind& kind, int32_t x, int32_t y, int32_t dx) {
  Actor* a = SpawnKind(kind);
  a->x = x;
  a->y = y;
  // Here px is the horizontal speed BounceX adds each tick.
  a->px = dx;
  a->update = BounceX;
  return a;
}

Actor* SpawnRing(const EnemyKind& kind, int32_t cx, int32_t cy, int32_t angle,
                 int32_t angleStep, int32_t drift, bool full) {
  Actor* a = SpawnKind(kind);
  a->px = cx;
  a->py = cy;
  a->angle = angle;
  a->angleStep = angleStep;
  a->drift = drift;
  a->update = full ? FullRing : HalfRing;
  return a;
}

Actor* SpawnFollower(const EnemyKind& kind, int32_t x, int32_t y, int32_t homeShift) {
  Actor* a = SpawnKind(kind);
  a->x = x;
  a->y = y;
  // The follower's home sits homeShift to the side of its spawn point; Follow adds the formation's
  // offset to it.
  a->px = x + homeShift;
  a->py = y;
  a->update = Follow;
  return a;
}

Actor* SpawnOrbiter(const EnemyKind& kind, int32_t cx, int32_t cy, int32_t angle) {
  Actor* a = SpawnKind(kind);
  a->px = cx;
  a->py = cy;
  a->angle = angle;
  a->update = Ellipse;
  a->onHit = KillAndSpin;
  // Every orbiter spawn resets the spin pace, so the last one sets it: with 26 live after it, the
  // spin first speeds up when 13 are left.
  orbitSpeed = 1;
  orbitThreshold = liveCount - 13;
  return a;
}

Actor* SpawnLooper(const EnemyKind& kind, int32_t phase) {
  Actor* a = SpawnKind(kind);
  a->angle = phase % 360;
  a->py = 150;
  // Phases up to 360 start on the left loop; larger phases start on the right loop at phase % 360.
  if (phase <= 360) {
    a->px = 162;
    a->update = LoopLeft;
  } else {
    a->px = 462;
    a->update = LoopRight;
  }
  return a;
}

Actor* SpawnSwayer(const EnemyKind& kind, int32_t phase) {
  Actor* a = SpawnKind(kind);
  a->angle = phase % 360;
  a->py = 160;
  if (phase <= 360) {
    a->px = 0;
    a->update = SwayLeft;
  } else {
    a->px = 150;
    a->update = SwayRight;
  }
  return a;
}

Actor* SpawnBreakaway(const EnemyKind& kind, int32_t x, int32_t y) {
  Actor* a = SpawnKind(kind);
  // angle and angleStep hold the home offset (x, y + 16) that Hold reads.
  a->angle = x;
  a->angleStep = y + 16;
  a->x = a->angle;
  a->y = a->angleStep;
  // 32768 / 27 is 1213, so the hold lasts 300 to 1513 ticks.
  a->timer = IntAbs(static_cast<int16_t>(Random16())) / 27 + 300;
  // A positive sample gives +4 and any other gives −4; the same holds for py with ±2.
  a->px = static_cast<int16_t>(Random16()) > 0 ? 4 : -4;
  a->py = static_cast<int16_t>(Random16()) > 0 ? 2 : -2;
  a->update = Hold;
  return a;
}

void PlaceForFirstFrame() {
  // The controllers change nothing but the record they are given.
  Actor f = Formation;
  f.update(&f);
  for (Actor* a = Formation.next; a; a = a->next) {
    // Only x and y are copied back, so angle, centre and drift start the first update untouched.
    Actor probe = *a;
    if (a->update == HalfRing) {
      MoveRingCentre(&probe, kHalfRingLow, kHalfRingHigh);
      PlaceHalfRing(&probe, f);
    } else if (a->update == FullRing) {
      MoveRingCentre(&probe, kFullRingLow, kFullRingHigh);
      PlaceFullRing(&probe);
    } else if (a->update == Ellipse) {
      PlaceEllipse(&probe);
    } else if (a->update == LoopLeft) {
      PlaceLoopLeft(&probe, f);
    } else if (a->update == LoopRight) {
      PlaceLoopRight(&probe, f);
    } else if (a->update == SwayLeft) {
      PlaceSwayLeft(&probe, f);
    } else if (a->update == SwayRight) {
      PlaceSwayRight(&probe, f);
    } else {
      // Other patterns keep the position their spawner gave.
      continue;
    }
    a->x = probe.x;
    a->y = probe.y;
  }
}

// ---------------------------------------------------------------------------
// Movement patterns.

void BounceX(Actor* a) {
  a->x += a->px;
  if (a->x <= 0) {
    a->x = 0;
    a->px = -a->px;
  }
  // 624 keeps a 16-pixel sprite inside the 640-pixel frame.
  if (a->x > 624) {
    a->x = 624;
    a->px = -a->px;
  }
  ActorStep(a);
}

void HalfRing(Actor* a) {
  MoveRingCentre(a, kHalfRingLow, kHalfRingHigh);
  // Placement uses the angle before this tick's step.
  PlaceHalfRing(a, Formation);
  StepRingAngle(a);
  ActorStep(a);
}

void FullRing(Actor* a) {
  MoveRingCentre(a, kFullRingLow, kFullRingHigh);
  PlaceFullRing(a);
  StepRingAngle(a);
  ActorStep(a);
}

void Follow(Actor* a) {
  a->x = a->px + Formation.x;
  a->y = a->py + Formation.y;
  ActorStep(a);
}

void Ellipse(Actor* a) {
  PlaceEllipse(a);
  a->angle -= orbitSpeed;
  if (a->angle < 0) a->angle += 360;
  ActorStep(a);
}

void LoopLeft(Actor* a) {
  PlaceLoopLeft(a, Formation);
  a->angle += 3;
  // After a full turn, control passes to the right loop at angle 359, whose opposite point 179
  // continues the path: 162 + C(359) and 462 + C(179) both come to about 312.
  if (a->angle >= 360) {
    a->px = 462;
    a->py = 150;
    a->angle = 359;
    a->update = LoopRight;
  }
  ActorStep(a);
}

void LoopRight(Actor* a) {
  PlaceLoopRight(a, Formation);
  a->angle -= 3;
  // At angle 0 this loop is at 462 + C(180), about 312, the same point where LoopLeft starts at
  // 162 + C(0).
  if (a->angle < 0) {
    a->px = 162;
    a->py = 150;
    a->angle = 0;
    a->update = LoopLeft;
  }
  ActorStep(a);
}

void SwayLeft(Actor* a) {
  PlaceSwayLeft(a, Formation);
  a->angle += 2;
  // Handover at 359 keeps the path continuous: 0 + C(359) / 2 and 150 + C(179) / 2 both come to
  // about 75.
  if (a->angle >= 360) {
    a->px = 150;
    a->py = 160;
    a->angle = 359;
    a->update = SwayRight;
  }
  ActorStep(a);
}

void SwayRight(Actor* a) {
  PlaceSwayRight(a, Formation);
  a->angle -= 2;
  if (a->angle < 0) {
    a->angle = 0;
    a->px = 0;
    a->py = 160;
    a->update = SwayLeft;
  }
  ActorStep(a);
}

void Hold(Actor* a) {
  // Held at its home offset within the formation until the timer runs out.
  a->x = a->angle + Formation.x;
  a->y = a->angleStep + Formation.y;
  // From then on, px and py are Roam's velocities.
  if (--a->timer < 0) a->update = Roam;
  ActorStep(a);
}

void Roam(Actor* a) {
  a->x += a->px;
  if (a->x <= 0) {
    a->x = 0;
    a->px = -a->px;
  }
  if (a->x >= 624) {
    a->x = 624;
    a->px = -a->px;
  }
  a->y += a->py;
  // Roaming stays between 16 and 266 vertically.
  if (a->y <= 16) {
    a->y = 16;
    a->py = -a->py;
  }
  if (a->y > 266) {
    a->y = 266;
    a->py = -a->py;
  }
  ActorStep(a);
}

// ---------------------------------------------------------------------------
// Hit variants.

void KillAndHurry(Actor* previous, Actor* actor) {
  KillActor(previous, actor);
  // Each time the live count falls to the threshold, both circuit speeds rise by 1 and the
  // threshold drops 6: starting from 30 live, the speed-ups come at 24, 18, 12 and so on.
  if (liveCount <= circuitThreshold) {
    ++circuitSpeedX;
    ++circuitSpeedY;
    circuitThreshold -= 6;
  }
}

void KillAndSpin(Actor* previous, Actor* actor) {
  KillActor(previous, actor);
  // The same scheme for the orbiters' spin, in steps of 13.
  if (liveCount <= orbitThreshold) {
    orbitThreshold -= 13;
    ++orbitSpeed;
  }
}

// ---------------------------------------------------------------------------
// Formation controllers.

void SetUpSideSweep() {
  Formation.x = 0;
  Formation.px = 2;
  Formation.update = SideSweep;
}

void SetUpBob() {
  Formation.y = 0;
  Formation.py = 1;
  Formation.update = Bob;
}

void SetUpSink() {
  Formation.y = 0;
  Formation.py = 1;
  Formation.update = Sink;
}

void SetUpMarch() {
  Formation.x = 1;
  Formation.y = 16;
  Formation.update = MarchRight;
}

void SetUpGlide() {
  Formation.x = 0;
  Formation.y = 16;
  Formation.px = 2;
  Formation.py = 0;
  Formation.update = Glide;
}

void SetUpDriftBox() {
  Formation.x = 0;
  Formation.y = 16;
  Formation.px = 2;
  Formation.py = 1;
  Formation.update = DriftBox;
}

// Must run after the wave's spawns, because the threshold is taken from liveCount.
void SetUpCircuit(int32_t speed, int32_t right, int32_t bottom) {
  Formation.x = 0;
  Formation.y = 16;
  circuitSpeedX = speed;
  circuitSpeedY = speed;
  circuitThreshold = liveCount - 6;
  circuitRight = right;
  circuitBottom = bottom;
  Formation.update = CircuitRight;
}

void SideSweep(Actor* f) {
  f->x += f->px;
  if (f->x <= 75) {
    f->x = 75;
    f->px = -f->px;
  }
  // The sweep bounces between 75 and 399.
  if (f->x >= 399) {
    f->x = 399;
    f->px = -f->px;
  }
}

void Bob(Actor* f) {
  f->y += f->py;
  // The bob swings between −65 and 91 around the rest position.
  if (f->y <= -65) {
    f->y = -65;
    f->py = -f->py;
  }
  if (f->y >= 91) {
    f->y = 91;
    f->py = -f->py;
  }
}

void Sink(Actor* f) {
  f->y += f->py;
  if (f->y <= 0) {
    f->y = 0;
    f->py = -f->py;
  }
  if (f->y >= 176) {
    f->y = 176;
    f->py = -f->py;
  }
}

namespace {
void StepMarchDown(Actor* f) {
  f->y += 2;
  // Each reversal lowers the march by 2 pixels, down to at most 316.
  if (f->y > 316) f->y = 316;
}
}  // namespace

void MarchRight(Actor* f) {
  f->x += 2;
  // Reaching the right edge steps the march down and turns it around; MarchLeft mirrors this at x
  // 1.
  if (f->x > 432) {
    f->x = 432;
    StepMarchDown(f);
    f->update = MarchLeft;
  }
}

void MarchLeft(Actor* f) {
  f->x -= 2;
  if (f->x < 1) {
    f->x = 1;
    StepMarchDown(f);
    f->update = MarchRight;
  }
}

void Glide(Actor* f) {
  f->x += f->px;
  if (f->x <= 0) {
    f->x = 0;
    f->px = -f->px;
  }
  if (f->x > 448) {
    f->x = 448;
    f->px = -f->px;
  }
}

// A box from 0..384 across by 16..226 down, with each axis bouncing on its own.
void DriftBox(Actor* f) {
  f->x += f->px;
  f->y += f->py;
  if (f->x <= 0) {
    f->x = 0;
    f->px = -f->px;
  }
  if (f->x > 384) {
    f->x = 384;
    f->px = -f->px;
  }
  if (f->y <= 16) {
    f->y = 16;
    f->py = -f->py;
  }
  if (f->y > 226) {
    f->y = 226;
    f->py = -f->py;
  }
}

// The circuit runs clockwise: right along the top, down, left, then up; each leg stops at its
// limit and passes to the next, within 0..circuitRight across and 16..circuitBottom down.
void CircuitRight(Actor* f) {
  f->x += circuitSpeedX;
  if (f->x > circuitRight) {
    f->x = circuitRight;
    f->update = CircuitDown;
  }
}

void CircuitDown(Actor* f) {
  f->y += circuitSpeedY;
  if (f->y > circuitBottom) {
    f->y = circuitBottom;
    f->update = CircuitLeft;
  }
}

// The left leg stops at x 0.
void CircuitLeft(Actor* f) {
  f->x -= circuitSpeedX;
  if (f->x < 0) {
    f->x = 0;
    f->update = CircuitUp;
  }
}

void CircuitUp(Actor* f) {
  f->y -= circuitSpeedY;
  // Closing the loop at y 16 starts the next lap to the right.
  if (f->y < 16) {
    f->y = 16;
    f->update = CircuitRight;
  }
}
