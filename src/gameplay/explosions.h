// Explosion animations (at most ten at a time).
#pragma once

#include <cstdint>

#include "base/free_stack.h"
#include "runtime/object.h"

struct Explosion {
  uint32_t slot;  // own index, 0..9; 10 in the list head
  int32_t x, y;
  int32_t dy;      // added to y every frame
  int32_t sprite;  // 16-pixel sprite drawn now
  int32_t base;    // added to every entry of ExplosionFrames
  int32_t frame;   // counts down from 7
  int32_t delay;   // countdown to the next animation step
  Explosion* next;
};

constexpr int kExplosionCount = 10;
extern Explosion Explosions[kExplosionCount];
extern Explosion ExplosionHead;  // its next is the first explosion
extern FreeStack<kExplosionCount> explosionStack;
extern const int32_t ExplosionFrames[8];

Status ExplosionsInit();
void ExplosionsShutdown();

void ResetExplosions();
void SpawnExplosion(int32_t x, int32_t y, int32_t dy, int32_t base);
void UpdateExplosions();
void DrawExplosions();
int32_t ExplosionsInFlight();
