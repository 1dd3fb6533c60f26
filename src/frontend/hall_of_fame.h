// The twenty best scores and name entry.
#pragma once

#include <cstdint>

#include "runtime/object.h"

#pragma pack(push, 1)
struct HallOfFameEntry {
  uint8_t nameLength;  // with name: a CountedString
  uint8_t name[33];
  uint8_t score[4];    // signed 32-bit little-endian
};
#pragma pack(pop)
static_assert(sizeof(HallOfFameEntry) == 38);

constexpr int kHallOfFameSize = 20;
constexpr int kHallOfFameBytes = kHallOfFameSize * 38;  // 760

extern HallOfFameEntry HallOfFame[kHallOfFameSize];
extern int32_t HighlightedEntry;

Status HallOfFameInit();  // module 4
void HallOfFameShutdown();

void ResetHallOfFame();
int32_t SubmitScore(int32_t score);
void EnterName(int32_t score, HallOfFameEntry* entry, int32_t index);
void DrawHallOfFame();

// The 760-byte image kept in the settings record.
void CopyHallOfFameTo(uint8_t image[kHallOfFameBytes]);
void CopyHallOfFameFrom(const uint8_t image[kHallOfFameBytes]);
