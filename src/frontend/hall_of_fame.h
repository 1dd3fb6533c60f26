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

Status HallOfFameInit();
void HallOfFameShutdown();

void ResetHallOfFame();
// How many times the table was reset to the defaults (the Preferences'
// clearing among them).
int32_t HallOfFameResetCount();
// Counts from zero again, as at program start (the module's init calls it).
void ResetHallOfFameCount();
int32_t SubmitScore(int32_t score);
void EnterName(int32_t score, HallOfFameEntry* entry, int32_t index);
void DrawHallOfFame();

// The 760-byte image kept in the settings record.
void CopyHallOfFameTo(uint8_t image[kHallOfFameBytes]);
void CopyHallOfFameFrom(const uint8_t image[kHallOfFameBytes]);
// The image of the table as ResetHallOfFame leaves it.
void DefaultHallOfFameImage(uint8_t image[kHallOfFameBytes]);
// Two runs sharing one record: the entries of `mine` that `base` lacks (this
// run's new ones) inserted into `onto` as SubmitScore inserts them, below
// equal scores; what falls off the twentieth place is gone.
void MergeHallOfFameImages(const uint8_t base[kHallOfFameBytes],
                           const uint8_t mine[kHallOfFameBytes],
                           const uint8_t onto[kHallOfFameBytes], uint8_t out[kHallOfFameBytes]);
