// The settings record in the per-user store.
#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/game_utils.h"
#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "gameplay/player_ship.h"
#include "platform/platform.h"
#include "platform/port/file_store.h"
#include "platform/port/printable.h"
#include "settings/settings_keeping.h"

namespace {

constexpr const char* kValueName = "Data";

std::string KeyPath(const char* path) { return std::string("Software\\") + path; }

// What this run last read or wrote, so that a save applies only this run's
// own changes onto the record as another running copy may have left it.
SettingsRecord syncedRecord;
bool synced = false;
int32_t syncedResets = 0;
bool warnedUnreadable = false;

void NoteSynced() {
  BuildSettingsRecord(&syncedRecord);
  syncedResets = HallOfFameResetCount();
  synced = true;
}

// Whether `mine` holds changes this run made since it last read or wrote
// the record.
bool ChangedSinceSynced(const SettingsRecord& mine) {
  return !synced || std::memcmp(&mine, &syncedRecord, sizeof mine) != 0 ||
         HallOfFameResetCount() != syncedResets;
}

void WarnUnreadable(const char* path) {
  if (warnedUnreadable) return;
  warnedUnreadable = true;
  std::string file = platform::store::ValuePath(KeyPath(path), kValueName);
  std::fprintf(stderr,
               "zentrova: the settings record %s cannot be read; this run uses the defaults "
               "and leaves the file as it is\n",
               platform::PrintablePath(file).c_str());
}

// A field this run changed takes this run's value, any other the stored one.
uint8_t PickBits(uint8_t mine, uint8_t base, uint8_t stored, uint8_t mask) {
  return static_cast<uint8_t>((((mine ^ base) & mask) ? mine : stored) & mask);
}

// --window and --fullscreen choose the mode of one run. Unless the player
// changes the mode during that run, the record keeps the one it held.
struct WindowOverride {
  bool active = false;
  bool storedFullScreen = false;
  bool startFullScreen = false;
} gWindowOverride;

int32_t StartFullScreen(bool stored) {
  const platform::WindowChoice choice = platform::CurrentPortOptions().window;
  gWindowOverride = {};
  if (choice == platform::WindowChoice::Stored) return stored ? 1 : 0;
  gWindowOverride = {true, stored, choice == platform::WindowChoice::FullScreen};
  return gWindowOverride.startFullScreen ? 1 : 0;
}

}  // namespace

void MergeSettingsRecords(const SettingsRecord& base, const SettingsRecord& mine, bool cleared,
                          const SettingsRecord& stored, SettingsRecord* out) {
  std::memset(out, 0, sizeof *out);
  if (cleared) {
    uint8_t defaults[kHallOfFameBytes];
    DefaultHallOfFameImage(defaults);
    MergeHallOfFameImages(defaults, mine.hallOfFame, defaults, out->hallOfFame);
  } else {
    MergeHallOfFameImages(base.hallOfFame, mine.hallOfFame, stored.hallOfFame, out->hallOfFame);
  }
  out->modelAndControl = PickBits(mine.modelAndControl, base.modelAndControl,
                                  stored.modelAndControl, 0x0F) |
                         PickBits(mine.modelAndControl, base.modelAndControl,
                                  stored.modelAndControl, 0xF0);
  out->keyLeft = PickBits(mine.keyLeft, base.keyLeft, stored.keyLeft, 0xFF);
  out->keyRight = PickBits(mine.keyRight, base.keyRight, stored.keyRight, 0xFF);
  out->keyFire = PickBits(mine.keyFire, base.keyFire, stored.keyFire, 0xFF);
  out->soundtrack = PickBits(mine.soundtrack, base.soundtrack, stored.soundtrack, 0xFF);
  for (uint8_t bit : {kFlagSoundEffects, kFlagMusic, kFlagFullScreen, kFlagStretch})
    out->flags |= PickBits(mine.flags, base.flags, stored.flags, bit);
}

bool ReadWindowStyle(uint32_t* style) {
  return gMainWindow && Succeeded(gMainWindow->GetStyle(style));
}

Status ReadSettingsValue(const char* path, uint8_t* buffer, uint32_t expectedSize) {
  std::vector<uint8_t> data;
  if (Failed(platform::Os().Store().StoreRead(KeyPath(path), kValueName, &data))) return E_FAIL;
  if (expectedSize == 0) return S_OK;
  if (data.size() != expectedSize) return E_FAIL;
  std::memcpy(buffer, data.data(), expectedSize);
  return S_OK;
}

Status WriteSettingsValue(const char* path, const uint8_t* data, uint32_t size) {
  if (Failed(platform::Os().Store().StoreWrite(KeyPath(path), kValueName, data, size))) return E_FAIL;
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
  ApplyWindowMode(StartFullScreen(true), 0);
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
  ApplyWindowMode(StartFullScreen((r.flags & kFlagFullScreen) != 0), StretchSetting);
  return 1;
}

int32_t LoadSettings() {
  char path[256];
  LoadGameString(kSettingsPathString, path, sizeof path);
  std::vector<uint8_t> data;
  warnedUnreadable = false;
  ResetSettingsKeeping();
  const int32_t status = platform::Os().Store().StoreRead(KeyPath(path), kValueName, &data);
  // A missing or damaged record means the defaults, written at the end; one
  // that is there but cannot be read (no permission, an I/O error, not a
  // file) is never written over, so the player's Hall of Fame survives.
  if (Failed(status) && status != platform::kErrNotFound) WarnUnreadable(path);
  const int32_t applied = Succeeded(status) ? ApplySettingsBytes(data.data(), data.size())
                                            : (ApplyDefaultSettings(), 0);
  NoteSynced();
  return applied;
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
    bool fullScreen = (style & StyleFullScreen) != 0;
    if (gWindowOverride.active && fullScreen == gWindowOverride.startFullScreen)
      fullScreen = gWindowOverride.storedFullScreen;
    if (fullScreen) r->flags |= kFlagFullScreen;
    if (StretchSetting & 1) r->flags |= kFlagStretch;
  }
}

Status SaveSettings() {
  char path[256];
  LoadGameString(kSettingsPathString, path, sizeof path);
  SettingsRecord mine;
  BuildSettingsRecord(&mine);
  SettingsRecord merged = mine;
  bool unreadable = false;
  std::vector<uint8_t> damaged;  // a record of the wrong size, kept before it is replaced
  bool toKeep = false;
  auto merge = [&](int32_t status, const std::vector<uint8_t>& current,
                   std::vector<uint8_t>* next) {
    if (Failed(status) && status != platform::kErrNotFound) {
      unreadable = true;
      return false;
    }
    if (Succeeded(status) && DamagedRecordToKeep(current)) {
      damaged = current;
      toKeep = true;
      return false;
    }
    merged = mine;
    if (synced && Succeeded(status) && current.size() == sizeof(SettingsRecord)) {
      SettingsRecord stored;
      std::memcpy(&stored, current.data(), sizeof stored);
      MergeSettingsRecords(syncedRecord, mine, HallOfFameResetCount() != syncedResets, stored,
                           &merged);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&merged);
    next->assign(bytes, bytes + sizeof merged);
    return true;
  };
  int32_t status = S_FALSE;
  bool keptNothing = false;
  // Another copy may write a damaged record again meanwhile: a few rounds.
  for (int round = 0; round < 3; ++round) {
    toKeep = false;
    status = platform::Os().Store().StoreUpdate(KeyPath(path), kValueName, merge);
    if (!toKeep) break;
    if (!KeepDamagedRecord(KeyPath(path), kValueName, damaged)) {
      keptNothing = true;
      break;
    }
  }
  if (unreadable) WarnUnreadable(path);
  if (status != S_OK) {
    // Already told: a record unreadable since the start, one not kept.
    const bool lost = ChangedSinceSynced(mine);
    if (unreadable || keptNothing) {
      if (lost) NoteChangesNotKept();
    } else {
      NoteSaveFailed(KeyPath(path), kValueName, lost);
    }
    return E_FAIL;
  }
  NoteSaved();

  // The table shows what is stored, the other copy's entries among them; the
  // highlight follows the entry it was on.
  if (std::memcmp(merged.hallOfFame, mine.hallOfFame, kHallOfFameBytes) != 0) {
    const HallOfFameEntry* highlighted =
        HighlightedEntry >= 0 && HighlightedEntry < kHallOfFameSize
            ? reinterpret_cast<const HallOfFameEntry*>(mine.hallOfFame) + HighlightedEntry
            : nullptr;
    CopyHallOfFameFrom(merged.hallOfFame);
    if (highlighted) {
      HighlightedEntry = -1;
      for (int32_t i = 0; i < kHallOfFameSize && HighlightedEntry < 0; ++i)
        if (std::memcmp(&HallOfFame[i], highlighted, sizeof *highlighted) == 0) HighlightedEntry = i;
    }
  }
  NoteSynced();
  return S_OK;
}

Status SettingsInit() {
  // A record that lacks a value leaves the start-up one in place.
  ResetSettingValues();
  ResetShipChoice();
  syncedRecord = SettingsRecord{};
  synced = false;
  syncedResets = 0;
  LoadSettings();
  return S_OK;  // start-up never fails here
}

void SettingsShutdown() { SaveSettings(); }
