// The fourteen wave scripts.
#pragma once

#include <cstdint>

#include "runtime/object.h"

constexpr int32_t kWaveCount = 14;

// Fills the actor pool for wave 1..14 (other numbers leave it empty),
// installs the formation controller and sets the enemy fire limit and speed.
void SetUpWave(int32_t wave);

// Places one breakaway per set bit of the 16 x 16 SHPE mask `id`. A mask
// that cannot be loaded, or is shorter than 32 bytes, places nothing and
// returns the failure.
Status SpawnMaskFormation(uint32_t id);
