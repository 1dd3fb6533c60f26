/*
 * Explosions use the same scheme as enemy shots: fixed records, free slots on a FreeStack, and
 * live ones linked behind ExplosionHead. Each one drifts by dy every update and plays
 * ExplosionFrames backwards from index 7. It leaves the list when its frame reaches 0 or it sinks
 * to row 450.
 */
#include "gameplay/explosions.h"

#include "display/sprite_wrappers.h"

Explosion Explosions[kExplosionCount];
Explosion ExplosionHead;
FreeStack<kExplosionCount> explosionStack;
// These are read from index 7 down. An explosion is removed on the update that reaches index 0, so
// that entry is never drawn.
const int32_t ExplosionFrames[8] = {50, 50, 49, 50, 49, 47, 48, 47};

namespace {
// Anything at or below the ship's row would be drawn over the bottom edge.
constexpr int32_t kExplosionBottom = 450;
}  // namespace

Status ExplosionsInit() {
  ResetExplosions();
  return S_OK;
}

void ExplosionsShutdown() {}

void ResetExplosions() {
  for (uint32_t i = 0; i < kExplosionCount; ++i) {
    Explosions[i].slot = i;
  }
  explosionStack.Fill();
  ExplosionHead.next = nullptr;
  ExplosionHead.slot = kExplosionCount;
}

void SpawnExplosion(int32_t x, int32_t y, int32_t dy, int32_t base) {
  if (explosionStack.Empty()) return;
  Explosion* e = &Explosions[explosionStack.Pop()];
  e->x = x;
  e->y = y;
  e->dy = dy;
  e->base = base;
  // Frame 7 and delay 1 start the countdown. The delay runs 1, 0, -1 and then steps, so each frame
  // lasts three updates.
  e->delay = 1;
  e->frame = 7;
  e->sprite = ExplosionFrames[7] + base;
  e->next = ExplosionHead.next;
  ExplosionHead.next = e;
}

void UpdateExplosions() {
  Explosion* previous = &ExplosionHead;
  Explosion* e = ExplosionHead.next;
  while (e) {
    Explosion* next = e->next;
    e->y += e->dy;
    // In all, 7 frame steps at three updates each means an explosion that stays above the bottom
    // ends on its 21st update.
    if (e->delay < 0) {
      e->delay = 1;
      --e->frame;
      e->sprite = ExplosionFrames[e->frame] + e->base;
    } else {
      --e->delay;
    }
    if (e->y >= kExplosionBottom || e->frame == 0) {
      // Unlink before pushing the slot, because `next` was saved before the step.
      previous->next = next;
      explosionStack.Push(e->slot);
    } else {
      previous = e;
    }
    e = next;
  }
}

void DrawExplosions() {
  for (Explosion* e = ExplosionHead.next; e; e = e->next) PutSprite16(e->x, e->y, e->sprite);
}

int32_t ExplosionsInFlight() { return explosionStack.InUse(); }
