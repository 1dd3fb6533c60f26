// The settings record and the per-user store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/object.h"

extern int32_t KeyLeft;
extern int32_t KeyRight;
extern int32_t KeyFire;
extern int32_t SoundEffectsOn;
extern int32_t MusicOn;
extern int32_t SoundtrackIndex;
extern int32_t StretchSetting;

// The values above as at program start (the module's init calls it).
void ResetSettingValues();

constexpr int kSettingsRecordSize = 1278;

Status SettingsInit();
void SettingsShutdown();

int32_t LoadSettings();
Status SaveSettings();
void ApplyWindowMode(int32_t fullScreen, int32_t stretch);
// The main window's style bits (StyleFullScreen, ...); false when they
// cannot be read.
bool ReadWindowStyle(uint32_t* style);
// With an expected size of 0 any size is accepted and nothing is copied
// (the caller cannot say how much room it has): the call only tells whether
// the value exists.
Status ReadSettingsValue(const char* path, uint8_t* buffer, uint32_t expectedSize);
Status WriteSettingsValue(const char* path, const uint8_t* data, uint32_t size);

// ---------------------------------------------------------------------------
// The record as stored: the Hall of Fame image, then the settings.
#pragma pack(push, 1)
struct SettingsRecord {
  uint8_t hallOfFame[760];
  uint8_t modelAndControl;  // bits 0-3 ship model, bits 4-7 control mode
  uint8_t keyLeft;
  uint8_t keyRight;
  uint8_t keyFire;
  uint8_t soundtrack;
  uint8_t flags;  // SettingsFlag bits
  uint8_t reserved[2][256];
};
#pragma pack(pop)
static_assert(sizeof(SettingsRecord) == kSettingsRecordSize);

enum SettingsFlag : uint8_t {
  kFlagSoundEffects = 1u << 0,
  kFlagMusic = 1u << 1,
  kFlagFullScreen = 1u << 2,
  kFlagStretch = 1u << 3,
};

constexpr uint32_t kSettingsPathString = 18;  // "Shareware\Zentrova\1.2"

// Applies a record read from the store: a block of any size other than
// the record's is treated as missing and the defaults apply. Returns 1 when
// the record was applied, 0 for the defaults.
int32_t ApplySettingsBytes(const uint8_t* bytes, size_t size);
void ApplyDefaultSettings();
// The record as SaveSettings writes it.
void BuildSettingsRecord(SettingsRecord* record);
// Another running copy may have saved since this one last read or wrote the
// record (`base`): this run's own changes (`mine` against `base`; its new
// Hall of Fame entries, a clearing when `cleared`, each setting it changed)
// are applied onto the `stored` record; everything else keeps the stored
// value. The reserved bytes are zero.
void MergeSettingsRecords(const SettingsRecord& base, const SettingsRecord& mine, bool cleared,
                          const SettingsRecord& stored, SettingsRecord* out);
