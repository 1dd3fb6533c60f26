// The heads-up display in frame rows 0 to 13.
#pragma once

#include <cstdint>

// Screen x positions computed by LayoutHud from the font's widths.
struct HudLayout {
  int32_t scoreLabelX, scoreX;
  int32_t waveLabelX, waveX;
  int32_t livesLabelX, livesX;
  int32_t gunLabelX;
};
extern HudLayout hudLayout;

void LayoutHud();
void DrawHud();
void DrawScore();
void DrawWave();
void DrawLives();
