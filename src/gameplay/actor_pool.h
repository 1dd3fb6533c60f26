// The actor pool: every enemy of a wave, the formation and the live list.
#pragma once

#include <cstdint>

#include "runtime/object.h"

struct Actor;
using ActorUpdateFn = void (*)(Actor* actor);
using ActorHitFn = void (*)(Actor* previous, Actor* actor);

// Each movement pattern gives px, py, angle, angleStep, drift and timer its own meaning: px is a
// speed in BounceX but a centre in the rings.
struct Actor {
  Actor* next;
  // Counted down in ActorStep; when it drops below zero the actor fires.
  int32_t fireDelay;
  int32_t x, y;
  int32_t px, py;
  int32_t points;
  ActorUpdateFn update;
  // Takes the predecessor on the list so the actor can unlink itself.
  ActorHitFn onHit;
  int32_t angle, angleStep, drift, timer;
  int32_t animPeriod;
  int32_t animDelay;
  uint8_t frameCount;
  uint8_t frameIndex;
  uint8_t sprite;
  const uint8_t* frames;
  uint8_t flags;  // bit 0: record taken
};

constexpr int kActorPoolSize = 50;
extern Actor ActorPool[kActorPoolSize];
extern Actor Formation;
extern int32_t liveCount;

Status ActorsInit();
void ActorsShutdown();

void ResetActors();
Actor* SpawnActor();
void UpdateActors();
void DrawActors();
bool HitActorAt(int32_t sx, int32_t sy);
void KillActor(Actor* previous, Actor* actor);
void ActorStep(Actor* actor);
void RearmActors();
int32_t LiveActorCount();
