/*
 * Keeps up to fifty enemy records in a fixed array and threads the taken ones onto a singly linked
 * list headed by Formation, whose own update moves the group. SpawnActor claims the first free
 * record and appends it. UpdateActors runs Formation's update and then each actor's. HitActorAt
 * passes an actor and its predecessor to onHit so the actor can unlink itself. A killed record
 * stays taken until ResetActors, so the pool limits spawns per wave rather than live actors.
 */
#include "gameplay/actor_pool.h"

#include "audio/sound_effects.h"
#include "base/game_state.h"
#include "base/game_utils.h"
#include "display/sprite_wrappers.h"
#include "gameplay/enemy_kinds.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/hud.h"

Actor ActorPool[kActorPoolSize];
Actor Formation;
int32_t liveCount;

namespace {

// Bit of Actor::flags marking a claimed record.
constexpr uint8_t kTaken = 1;
constexpr int32_t kMaxScore = 9999999;

// Handed out when all fifty records are taken: it is never on the list, so
// nothing updates, draws or hits it, and the pool stays intact.
Actor spareActor;

void FormationIdle(Actor*) {}

// |int16| is at most 32768, and 32768 / 273 is 120, so the delay lies between 30 and 150.
int32_t FreshFireDelay() {
  return IntAbs(static_cast<int16_t>(Random16())) / 273 + 30;
}

}  // namespace

Status ActorsInit() {
  ResetActors();
  ResetFormationPace();
  return S_OK;
}

void ActorsShutdown() {}

void ResetActors() {
  for (Actor& a : ActorPool) a.flags &= static_cast<uint8_t>(~kTaken);
  Formation.next = nullptr;
  // Formation's update runs on every UpdateActors, so it must always be callable; a SetUp function
  // replaces this idle one.
  Formation.update = FormationIdle;
  liveCount = 0;
}

Actor* SpawnActor() {
  Actor* actor = nullptr;
  for (Actor& a : ActorPool) {
    if (!(a.flags & kTaken)) {
      actor = &a;
      break;
    }
  }
  if (!actor) {
    spareActor = Actor{};
    spareActor.update = FormationIdle;
    spareActor.onHit = KillActor;
    spareActor.fireDelay = FreshFireDelay();
    return &spareActor;
  }
  actor->flags |= kTaken;
  actor->next = nullptr;
  // Appending at the tail keeps the list in spawn order; the walk is linear in the live count.
  Actor* tail = &Formation;
  while (tail->next) tail = tail->next;
  tail->next = actor;
  actor->onHit = KillActor;
  ++liveCount;
  actor->fireDelay = FreshFireDelay();
  return actor;
}

void UpdateActors() {
  Formation.update(&Formation);
  for (Actor* a = Formation.next; a; a = a->next) a->update(a);
}

void DrawActors() {
  for (Actor* a = Formation.next; a; a = a->next) PutSprite16(a->x, a->y, a->sprite);
}

bool HitActorAt(int32_t sx, int32_t sy) {
  Actor* previous = &Formation;
  for (Actor* a = Formation.next; a; previous = a, a = a->next) {
    // A shot at sx hits an actor at x 100 when sx is from 92 to 115; the vertical test is the
    // same. Only the first actor found is hit.
    if (a->x <= sx + 8 && a->x + 16 > sx && a->y <= sy + 8 && a->y + 16 > sy) {
      a->onHit(previous, a);
      return true;
    }
  }
  return false;
}

void KillActor(Actor* previous, Actor* actor) {
  PlaySoundEffect(SoundExplosion);
  // Unlinked here; the record keeps its taken bit until ResetActors.
  previous->next = actor->next;
  score += actor->points;
  // Past 9999999 the score wraps to zero, keeping it within seven digits.
  if (score > kMaxScore) score = 0;
  DrawScore();
  --liveCount;
  if (liveCount < 1) playInterrupted = true;
  SpawnExplosion(actor->x, actor->y, 1, 0);
}

void ActorStep(Actor* actor) {
  if (--actor->animDelay < 0) {
    actor->animDelay = actor->animPeriod;
    // The mask wraps only when frameCount is a power of two: with 4 frames, index 3 goes back to
    // 0.
    actor->frameIndex = static_cast<uint8_t>((actor->frameIndex + 1) & (actor->frameCount - 1));
    actor->sprite = actor->frames[actor->frameIndex];
  }
  if (--actor->fireDelay < 0) {
    // Random16() & 48 is 0, 16, 32 or 48, so later shots come 30 to 78 ticks apart.
    actor->fireDelay = (Random16() & 48) + 30;
    FireEnemyShot(actor->x + 4, actor->y + 4);
  }
}

void RearmActors() {
  for (Actor* a = Formation.next; a; a = a->next) a->fireDelay = FreshFireDelay();
}

int32_t LiveActorCount() { return liveCount; }
