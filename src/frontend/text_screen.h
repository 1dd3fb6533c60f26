// Marked-up TEXT resources laid out word by word.
#pragma once

#include <cstdint>

#include "runtime/object.h"

Status ShowTextScreen(uint32_t id, int32_t left, int32_t firstBaseline, int32_t lineGap,
                      int32_t rightLimit);
