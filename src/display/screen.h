// The screen module: the display object's interfaces in globals,
// and the whole-frame operations the game needs.
#pragma once

#include <cstdint>

#include "display/interfaces.h"

extern IFrameBuffer* gFrameBuffer;
extern IPresenter* gPresenter;
extern ISpriteBank* gSpriteBank;
extern IMouse* gMouse;
extern ICanvas* gCanvas;

Status ScreenInit();
void ScreenShutdown();

void ScreenPresent();
void ScreenClearRows(int32_t firstRow, int32_t rowCount);
void ScreenClearAll();
void ScreenClearPlayfield();
void ScreenClearHudBand();
void ScreenDim();

// Frame layout.
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;
constexpr int32_t kHudRows = 14;
