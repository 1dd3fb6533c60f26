// Fifty falling, twinkling stars.
#pragma once

#include <cstdint>

#include "runtime/object.h"

struct Star {
  int32_t x;  // 0..639
  int32_t y;  // playfield row
  int16_t twinkleDelay;
  int16_t twinklePeriod;  // 40..140
  uint8_t colour;
  uint8_t visible;  // bit 0
};

constexpr int kStarCount = 50;
extern Star* Starfield;  // kStarCount records from the runtime's allocator
extern int32_t starSpeed;

Status StarfieldInit();
void StarfieldShutdown();

void ResetStars();
void SetStarSpeed(int32_t speed);
void AccelerateStars();
void UpdateStars();
void DrawStars();
void EraseStars();
