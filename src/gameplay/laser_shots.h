// The player's laser shots (at most three in flight).
#pragma once

#include <cstdint>

#include "base/free_stack.h"
#include "runtime/object.h"

struct LaserShot {
  uint32_t slot;  // own index, 0..2
  int32_t x, y;   // top-left corner of the 8 x 8 sprite
  uint8_t active;  // bit 0: in flight
  uint8_t frame;   // 0..3; the sprite drawn is 8-pixel sprite frame + 1
};

constexpr int kLaserCount = 3;
extern LaserShot LaserShots[kLaserCount];
extern FreeStack<kLaserCount> laserStack;

Status LasersInit();
void LasersShutdown();

void ResetLasers();
void FireLaser(int32_t x, int32_t y);
void UpdateLasers();
void DrawLasers();
int32_t LasersInFlight();
