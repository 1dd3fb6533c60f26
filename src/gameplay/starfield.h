// Fifty falling, twinkling stars.
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status StarfieldInit();  // module 7
void StarfieldShutdown();

void ResetStars();
void SetStarSpeed(int32_t speed);
void AccelerateStars();
void UpdateStars();
void DrawStars();
void EraseStars();
