// The Preferences and key-settings dialogs.
#pragma once

#include <cstdint>

#include "platform/platform.h"

void ShowPreferences();
void ChangeKeySettings(platform::DialogHandle owner);
// The Preferences dialog's procedure (ShowPreferences runs it).
void PreferencesDialogProc(platform::DialogHandle dialog, uint32_t message, int32_t id,
                           void* context);

// Control ids of the Preferences dialog (DIALOG 1000).
enum : int32_t {
  kPrefShipModelFirst = 1000,  // radio buttons 1000..1005, one per ship model
  kPrefOk = 1006,
  kPrefClearHallOfFame = 1008,
  kPrefChangeKeys = 1009,
  kPrefSoundEffects = 1011,
  kPrefMusic = 1012,
  kPrefRunInWindow = 1040,
  kPrefControlList = 1041,
  kPrefAutoDetect = 1042,
  kPrefStretch = 1043,
  kPrefKeyLeftName = 1044,
  kPrefKeyRightName = 1045,
  kPrefKeyFireName = 1046,
  kPrefSoundtrackList = 1048,
};
// The key-settings dialog (DIALOG 1010): the name of the key asked for.
enum : int32_t { kKeysAskedName = 1047 };

constexpr uint16_t kPreferencesDialog = 1000;
constexpr uint16_t kKeySettingsDialog = 1010;

// Runs a dialog resource modally, owned by the program's active window;
// returns the dialog's result, or -1 when the template cannot be loaded.
int32_t RunDialogResource(uint16_t id, platform::DialogProc proc, void* context);
// Enables or disables one control; nothing happens if it does not exist.
void EnableDialogControl(platform::DialogHandle dialog, int32_t id, bool enable);
