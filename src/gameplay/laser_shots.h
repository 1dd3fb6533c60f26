// The player's laser shots (at most three in flight).
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status LasersInit();  // module 14
void LasersShutdown();

void ResetLasers();
void FireLaser(int32_t x, int32_t y);
void UpdateLasers();
void DrawLasers();
