// Marked-up TEXT resources laid out word by word.
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status ShowTextScreen(uint32_t id, int32_t left, int32_t firstBaseline, int32_t lineGap,
                      int32_t rightLimit);

// The layout and drawing of ShowTextScreen over text already in memory.
void DrawTextScreen(const uint8_t* text, uint32_t length, int32_t left, int32_t firstBaseline,
                    int32_t lineGap, int32_t rightLimit);
