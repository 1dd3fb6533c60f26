// Explosion animations (at most ten at a time).
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status ExplosionsInit();  // module 12
void ExplosionsShutdown();

void ResetExplosions();
void SpawnExplosion(int32_t x, int32_t y, int32_t dy, int32_t base);
void UpdateExplosions();
void DrawExplosions();
