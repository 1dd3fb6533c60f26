// The settings record and the per-user store.
#pragma once

#include <cstdint>

#include "runtime/object.h"

extern int32_t KeyLeft;
extern int32_t KeyRight;
extern int32_t KeyFire;
extern int32_t SoundEffectsOn;
extern int32_t MusicOn;
extern int32_t SoundtrackIndex;
extern int32_t StretchSetting;

constexpr int kSettingsRecordSize = 1278;

Status SettingsInit();  // module 5
void SettingsShutdown();

int32_t LoadSettings();
Status SaveSettings();
void ApplyWindowMode(int32_t fullScreen, int32_t stretch);
Status ReadSettingsValue(const char* path, uint8_t* buffer, uint32_t expectedSize);
Status WriteSettingsValue(const char* path, const uint8_t* data, uint32_t size);
