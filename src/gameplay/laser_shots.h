// The player's laser shots (at most three in flight).
#pragma once

#include <cstdint>

#include "runtime/object.h"

struct LaserShot {
  uint32_t slot;  // own index, 0..2
  int32_t x, y;   // top-left corner of the 8 x 8 sprite
  uint8_t active;  // bit 0: in flight
  uint8_t frame;   // 0..3; the sprite drawn is 8-pixel sprite frame + 1
};

constexpr int kLaserCount = 3;
extern LaserShot LaserShots[kLaserCount];
extern uint32_t laserStack[kLaserCount];
extern int32_t laserTop;  // top entry of the free stack; -1 when none is free

Status LasersInit();  // module 14
void LasersShutdown();

void ResetLasers();
void FireLaser(int32_t x, int32_t y);
void UpdateLasers();
void DrawLasers();
int32_t LasersInFlight();
