// The text layer over ICanvas: positions are the left end of the baseline,
// colours are frame values, centring is on the 640-pixel frame.
#pragma once

#include <cstdint>

#include "base/game_utils.h"
#include "platform/platform.h"

int32_t TextAscent();
int32_t TextDescent();
int32_t TextWidth(const char* text);
int32_t CharWidth(char c);
int32_t CountedWidth(const CountedString* text);
int32_t TrimmedWidth(CountedString* text);
void PutText(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t opaque);
void PutCounted(const CountedString* text, int32_t x, int32_t y, uint8_t colour, int32_t opaque);
void PutNumber(int32_t value, int32_t x, int32_t y, uint8_t colour);
void PutTextCentered(const char* text, int32_t y, uint8_t colour);
void PutCountedCentered(const CountedString* text, int32_t y, uint8_t colour);
void PutStringCentered(uint32_t id, int32_t y, uint8_t colour);
void PutBitmapCentered(int32_t id, int32_t top);
void PutFrame(const Rect& rect, uint8_t colour);
