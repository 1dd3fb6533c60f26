// The heads-up display in frame rows 0 to 13.
#pragma once

void LayoutHud();
void DrawHud();
void DrawScore();
void DrawWave();
void DrawLives();
