// The game's way to the sprite banks; y is in playfield coordinates (frame
// row y + 14).
#pragma once

#include <cstdint>

#include "runtime/object.h"

void PutSprite16(int32_t x, int32_t y, int32_t index);
void PutSprite8(int32_t x, int32_t y, int32_t index);
void ClearSprites();

// Loads SP16 1000 and SP08 1000 into the sprite interface.
Status SpriteBanksInit();
void SpriteBanksShutdown();
