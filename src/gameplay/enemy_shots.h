// The enemies' shots (at most ten in flight).
#pragma once

#include <cstdint>

#include "base/free_stack.h"
#include "runtime/object.h"

struct EnemyShot {
  uint32_t slot;  // own index, 0..9; 10 in the list head
  int32_t x, y;   // top-left corner of the 8 x 8 sprite
  EnemyShot* next;
};

constexpr int kEnemyShotCount = 10;
extern EnemyShot EnemyShots[kEnemyShotCount];
extern EnemyShot EnemyShotHead;  // its next is the first shot in flight
extern FreeStack<kEnemyShotCount> shotStack;
extern int32_t shotLimit;  // most shots in flight at once, 0..10
extern int32_t shotSpeed;  // pixels per frame, 5 or 6

Status EnemyShotsInit();
void EnemyShotsShutdown();

void ResetEnemyShots();
void SetEnemyShotLimit(int32_t n);
void SetEnemyShotSpeed(int32_t slow);
void FireEnemyShot(int32_t x, int32_t y);
void UpdateEnemyShots();
void DrawEnemyShots();
bool HitEnemyShotAt(int32_t sx, int32_t sy);
int32_t EnemyShotsInFlight();
