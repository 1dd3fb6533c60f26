// 150 x sine and cosine of whole degrees.
#pragma once

#include <cstdint>

#include "runtime/object.h"

struct Direction {
  int16_t s;  // 150 sin(a), truncated toward zero
  int16_t c;  // 150 cos(a)
};

extern Direction DirectionTable[360];

// The constant source: (150 cos k, 150 sin k) truncated, k = 0..45 degrees.
struct OctantPair {
  int16_t cosPart;
  int16_t sinPart;
};
extern const OctantPair OctantTable[46];

Status DirectionTableInit();
void DirectionTableShutdown();
void BuildDirectionTable();
