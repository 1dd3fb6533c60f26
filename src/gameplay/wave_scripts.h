// The fourteen wave scripts.
#pragma once

#include <cstdint>

#include "runtime/object.h"

void SetUpWave(int32_t wave);
Status SpawnMaskFormation(uint32_t id);
