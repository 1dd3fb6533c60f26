#include "display/sprite_wrappers.h"

#include "display/screen.h"

void PutSprite16(int32_t x, int32_t y, int32_t index) {
  gSpriteBank->DrawSprite(x, y + kHudRows, index, 16);
}

void PutSprite8(int32_t x, int32_t y, int32_t index) {
  gSpriteBank->DrawSprite(x, y + kHudRows, index, 8);
}

void ClearSprites() { gSpriteBank->EraseSprites(); }
