#include "settings/settings.h"

// Start-up values; LoadSettings replaces them from the record or the defaults.
int32_t KeyLeft = 49;
int32_t KeyRight = 50;
int32_t KeyFire = 8;
int32_t SoundEffectsOn = 1;
int32_t MusicOn = 1;
int32_t SoundtrackIndex = 0;
int32_t StretchSetting = 0;
