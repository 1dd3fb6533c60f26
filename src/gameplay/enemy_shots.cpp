/*
 * Enemy shots live in a fixed array; free slots come from a FreeStack, and the shots in flight
 * form a singly linked list behind the dummy record EnemyShotHead. FireEnemyShot pops a slot and
 * links the shot at the front. UpdateEnemyShots moves each shot down and unlinks it at the bottom
 * or when it hits the ship. HitEnemyShotAt lets a laser unlink one. ResetEnemyShots must run
 * before any shot is fired, so that the slots and the stack agree.
 */
#include "gameplay/enemy_shots.h"

#include "base/game_state.h"
#include "display/sprite_wrappers.h"
#include "gameplay/explosions.h"
#include "gameplay/player_ship.h"

EnemyShot EnemyShots[kEnemyShotCount];
EnemyShot EnemyShotHead;
FreeStack<kEnemyShotCount> shotStack;
int32_t shotLimit;
int32_t shotSpeed;

namespace {

// A shot whose y reaches this row leaves the list.
constexpr int32_t kShotBottom = 458;

// Unlinks `shot` (whose predecessor is `previous`) and frees its record.
void RemoveShot(EnemyShot* previous, EnemyShot* shot) {
  // `previous` must be the shot's real predecessor, or the list is cut. The slot goes back to the
  // stack for reuse.
  previous->next = shot->next;
  shotStack.Push(shot->slot);
}

}  // namespace

Status EnemyShotsInit() {
  ResetEnemyShots();
  shotSpeed = 5;
  return S_OK;
}

void EnemyShotsShutdown() {}

void ResetEnemyShots() {
  for (uint32_t i = 0; i < kEnemyShotCount; ++i) {
    // Each record holds its own index, so RemoveShot can push it back without pointer arithmetic.
    EnemyShots[i].slot = i;
  }
  shotStack.Fill();
  EnemyShotHead.next = nullptr;
  // The head gets an index that no array record has.
  EnemyShotHead.slot = kEnemyShotCount;
  shotLimit = kEnemyShotCount;
}

// Any value outside 0..10 falls back to all ten, so -1 and 11 both give 10.
void SetEnemyShotLimit(int32_t n) { shotLimit = (n >= 0 && n <= kEnemyShotCount) ? n : kEnemyShotCount; }

// Nonzero gives 5 pixels per frame and zero gives 6.
void SetEnemyShotSpeed(int32_t slow) { shotSpeed = slow ? 5 : 6; }

void FireEnemyShot(int32_t x, int32_t y) {
  // No shot is fired while the ship is destroyed. The last test applies shotLimit against the
  // stack's top: with shotLimit 4 the bound is 6.
  if (shotStack.Empty() || shipDestroyed || shotStack.top < kEnemyShotCount - shotLimit) return;
  EnemyShot* shot = &EnemyShots[shotStack.Pop()];
  shot->x = x;
  shot->y = y;
  // New shots go to the front, so the list runs newest first.
  shot->next = EnemyShotHead.next;
  EnemyShotHead.next = shot;
}

void UpdateEnemyShots() {
  Point ship = GetShipPosition();
  EnemyShot* previous = &EnemyShotHead;
  EnemyShot* shot = EnemyShotHead.next;
  while (shot) {
    // The successor is saved first because RemoveShot relinks `shot`.
    EnemyShot* next = shot->next;
    shot->y += shotSpeed;
    bool remove = false;
    if (shot->y >= kShotBottom) {
      remove = true;
    } else if (ship.y <= shot->y && shot->x + 8 >= ship.x && ship.x + 16 > shot->x) {
      DestroyShip();
      remove = true;
    }
    if (remove) {
      RemoveShot(previous, shot);
    } else {
      // `previous` advances only past kept shots, so it stays the predecessor of `next`.
      previous = shot;
    }
    shot = next;
  }
}

void DrawEnemyShots() {
  for (EnemyShot* s = EnemyShotHead.next; s; s = s->next) PutSprite8(s->x, s->y, 0);
}

bool HitEnemyShotAt(int32_t sx, int32_t sy) {
  EnemyShot* previous = &EnemyShotHead;
  for (EnemyShot* s = EnemyShotHead.next; s; previous = s, s = s->next) {
    if (s->x < sx + 8 && s->x + 8 > sx && s->y < sy + 8 && s->y + 8 > sy) {
      // The debris falls at half the shot speed: 5 / 2 = 2 or 6 / 2 = 3.
      SpawnExplosion(s->x, s->y, shotSpeed / 2, 4);
      RemoveShot(previous, s);
      // Returning at once removes at most one shot per call, and `s` is not followed after it is
      // unlinked.
      return true;
    }
  }
  return false;
}

int32_t EnemyShotsInFlight() { return shotStack.InUse(); }
