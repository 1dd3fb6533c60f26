// The enemies' shots (at most ten in flight).
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status EnemyShotsInit();  // module 11
void EnemyShotsShutdown();

void ResetEnemyShots();
void SetEnemyShotLimit(int32_t n);
void SetEnemyShotSpeed(int32_t slow);
void FireEnemyShot(int32_t x, int32_t y);
void UpdateEnemyShots();
void DrawEnemyShots();
bool HitEnemyShotAt(int32_t sx, int32_t sy);
