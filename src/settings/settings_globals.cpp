#include "settings/settings.h"

namespace {

// Start-up values; LoadSettings replaces them from the record or the defaults.
constexpr int32_t kStartKeyLeft = 49;
constexpr int32_t kStartKeyRight = 50;
constexpr int32_t kStartKeyFire = 8;

}  // namespace

int32_t KeyLeft = kStartKeyLeft;
int32_t KeyRight = kStartKeyRight;
int32_t KeyFire = kStartKeyFire;
int32_t SoundEffectsOn = 1;
int32_t MusicOn = 1;
int32_t SoundtrackIndex = 0;
int32_t StretchSetting = 0;

void ResetSettingValues() {
  KeyLeft = kStartKeyLeft;
  KeyRight = kStartKeyRight;
  KeyFire = kStartKeyFire;
  SoundEffectsOn = 1;
  MusicOn = 1;
  SoundtrackIndex = 0;
  StretchSetting = 0;
}
