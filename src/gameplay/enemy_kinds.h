// Enemy movement patterns, their spawners and the formation controllers.
#pragma once

#include <cstdint>

#include "gameplay/actor_pool.h"

// What a wave gives its spawner: the animation table and the points.
struct EnemyKind {
  const uint8_t* frames;
  uint8_t frameCount;  // 4 or 8
  int32_t points;
};

// Wave-level state shared by the actors of a circuit or orbit wave.
extern int32_t circuitSpeedX, circuitSpeedY, circuitThreshold;
extern int32_t circuitRight, circuitBottom;
extern int32_t orbitSpeed, orbitThreshold;
// All zero, as at program start; the actors module's init calls it.
void ResetFormationPace();

// Spawners. Ring, orbiter, looper and swayer actors get no position: their
// pattern computes it every frame (see PlaceForFirstFrame).
Actor* SpawnBouncer(const EnemyKind& kind, int32_t x, int32_t y, int32_t dx);
Actor* SpawnRing(const EnemyKind& kind, int32_t cx, int32_t cy, int32_t angle,
                 int32_t angleStep, int32_t drift, bool full);
Actor* SpawnFollower(const EnemyKind& kind, int32_t x, int32_t y, int32_t homeShift);
Actor* SpawnOrbiter(const EnemyKind& kind, int32_t cx, int32_t cy, int32_t angle);
Actor* SpawnLooper(const EnemyKind& kind, int32_t phase);
Actor* SpawnSwayer(const EnemyKind& kind, int32_t phase);
Actor* SpawnBreakaway(const EnemyKind& kind, int32_t x, int32_t y);

// Puts every ring, orbiter, looper and swayer where the wave's first frame
// will draw it, on the formation the script installed. A laser shot still in
// flight meets them there before their first update.
void PlaceForFirstFrame();

// Movement patterns (actor update functions).
void BounceX(Actor* a);
void HalfRing(Actor* a);
void FullRing(Actor* a);
void Follow(Actor* a);
void Ellipse(Actor* a);
void LoopLeft(Actor* a);
void LoopRight(Actor* a);
void SwayLeft(Actor* a);
void SwayRight(Actor* a);
void Hold(Actor* a);
void Roam(Actor* a);

// Hit variants that speed the rest of the wave up.
void KillAndHurry(Actor* previous, Actor* actor);
void KillAndSpin(Actor* previous, Actor* actor);

// Formation controller set-ups and the controllers themselves.
void SetUpSideSweep();
void SetUpBob();
void SetUpSink();
void SetUpMarch();
void SetUpGlide();
void SetUpDriftBox();
void SetUpCircuit(int32_t speed, int32_t right, int32_t bottom);

void SideSweep(Actor* f);
void Bob(Actor* f);
void Sink(Actor* f);
void MarchRight(Actor* f);
void MarchLeft(Actor* f);
void Glide(Actor* f);
void DriftBox(Actor* f);
void CircuitRight(Actor* f);
void CircuitDown(Actor* f);
void CircuitLeft(Actor* f);
void CircuitUp(Actor* f);
