// Module 5: the settings record in the per-user store.
#include "settings/settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/game_utils.h"
#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "gameplay/player_ship.h"
#include "platform/platform.h"

namespace {

constexpr const char* kValueName = "Data";

std::string KeyPath(const char* path) { return std::string("Software\\") + path; }

}  // namespace

bool ReadWindowStyle(uint32_t* style) {
  return gMainWindow && Succeeded(gMainWindow->GetStyle(style));
}

Status ReadSettingsValue(const char* path, uint8_t* buffer, uint32_t expectedSize) {
  std::vector<uint8_t> data;
  if (Failed(platform::Os().StoreRead(KeyPath(path), kValueName, &data))) return E_FAIL;
  if (expectedSize == 0) return S_OK;
  if (data.size() != expectedSize) return E_FAIL;
  std::memcpy(buffer, data.data(), expectedSize);
  return S_OK;
}

Status WriteSettingsValue(const char* path, const uint8_t* data, uint32_t size) {
  if (Failed(platform::Os().StoreWrite(KeyPath(path), kValueName, data, size))) return E_FAIL;
  return S_OK;
}

void ApplyWindowMode(int32_t fullScreen, int32_t stretch) {
  uint32_t style = 0;
  if (!ReadWindowStyle(&style)) return;
  style &= ~(StyleFullScreen | StyleStretch);
  if (fullScreen) style |= StyleFullScreen;
  if (stretch) style |= StyleStretch;
  gMainWindow->SetStyle(style);
}

void ApplyDefaultSettings() {
  KeyLeft = 49;   // "1"
  KeyRight = 50;  // "2"
  KeyFire = 8;    // Backspace
  ApplyWindowMode(1, 0);
  SetControlMode(1);  // mouse
  SoundEffectsOn = 1;
  MusicOn = 1;
  SoundtrackIndex = 0;
}

int32_t ApplySettingsBytes(const uint8_t* bytes, size_t size) {
  if (!bytes || size != sizeof(SettingsRecord)) {
    ApplyDefaultSettings();
    return 0;
  }
  SettingsRecord r;
  std::memcpy(&r, bytes, sizeof r);
  CopyHallOfFameFrom(r.hallOfFame);
  SoundEffectsOn = (r.flags & kFlagSoundEffects) ? 1 : 0;
  MusicOn = (r.flags & kFlagMusic) ? 1 : 0;
  // Only a damaged record holds a model above 5 or a mode above 3: the
  // current ones stay.
  const int32_t model = r.modelAndControl & 0x0F;
  if (model < 6) SetShipModel(model);
  const int32_t mode = r.modelAndControl >> 4;
  if (mode <= 3) SetControlMode(mode);
  KeyLeft = r.keyLeft;
  KeyRight = r.keyRight;
  KeyFire = r.keyFire;
  SoundtrackIndex = r.soundtrack <= 1 ? r.soundtrack : 0;
  StretchSetting = (r.flags & kFlagStretch) ? 1 : 0;
  ApplyWindowMode((r.flags & kFlagFullScreen) ? 1 : 0, StretchSetting);
  return 1;
}

int32_t LoadSettings() {
  char path[256];
  LoadGameString(kSettingsPathString, path, sizeof path);
  uint8_t record[kSettingsRecordSize];
  if (Failed(ReadSettingsValue(path, record, sizeof record))) {
    ApplyDefaultSettings();
    return 0;
  }
  return ApplySettingsBytes(record, sizeof record);
}

void BuildSettingsRecord(SettingsRecord* r) {
  std::memset(r, 0, sizeof *r);
  CopyHallOfFameTo(r->hallOfFame);
  r->keyLeft = static_cast<uint8_t>(KeyLeft);
  r->keyRight = static_cast<uint8_t>(KeyRight);
  r->keyFire = static_cast<uint8_t>(KeyFire);
  r->soundtrack = static_cast<uint8_t>(SoundtrackIndex);
  r->flags = static_cast<uint8_t>((SoundEffectsOn & 1) * kFlagSoundEffects |
                                  (MusicOn & 1) * kFlagMusic);
  r->modelAndControl =
      static_cast<uint8_t>((GetShipModel() & 0x0F) | (GetControlMode() & 0x0F) << 4);
  // Full screen as the window is now (Alt+Enter may have changed it); the
  // stretch bit is the player's choice, which takes effect at the next start.
  uint32_t style = 0;
  if (ReadWindowStyle(&style)) {
    if (style & StyleFullScreen) r->flags |= kFlagFullScreen;
    if (StretchSetting & 1) r->flags |= kFlagStretch;
  }
}

Status SaveSettings() {
  char path[256];
  LoadGameString(kSettingsPathString, path, sizeof path);
  SettingsRecord record;
  BuildSettingsRecord(&record);
  return WriteSettingsValue(path, reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

Status SettingsInit() {
  LoadSettings();
  return S_OK;  // start-up never fails here
}

void SettingsShutdown() { SaveSettings(); }
