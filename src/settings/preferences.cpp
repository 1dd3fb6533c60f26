// The Preferences dialog and key capture.
#include "settings/preferences.h"

#include <string>

#include "base/game_utils.h"
#include "frontend/hall_of_fame.h"
#include "gameplay/player_ship.h"
#include "input/input.h"
#include "runtime/interfaces.h"
#include "runtime/runtime.h"
#include "runtime/std_window.h"
#include "settings/dialog_template.h"
#include "settings/settings.h"

namespace {

using platform::DialogHandle;
using platform::Os;

// AcceptPreferences ends the dialog with this value, and ShowPreferences saves only when
// RunDialogResource returns it.
constexpr int32_t kDialogOk = 1;

std::string GameString(uint32_t id) {
  char text[256];
  LoadGameString(id, text, sizeof text);
  return text;
}

// The program's active window, which owns the dialogs and message boxes.
platform::WindowHandle OwnerWindow() {
  // A null gRuntime, a null runtime object or no active window each yield handle 0.
  Runtime* runtime = gRuntime ? RuntimeObject(gRuntime) : nullptr;
  return runtime && runtime->activeWindow ? runtime->activeWindow->handle : 0;
}

// The three bound keys as "<name>".
void ShowKeyNames(DialogHandle dialog) {
  const struct {
    int32_t id;
    int32_t key;
  } shown[] = {{kPrefKeyLeftName, KeyLeft}, {kPrefKeyRightName, KeyRight},
               {kPrefKeyFireName, KeyFire}};
  for (const auto& s : shown) {
    char name[32];
    KeyName(s.key, name);
    // Each bound key's name goes, in angle brackets, into its label control.
    Os().Dialogs().SetControlText(dialog, s.id, std::string("<") + name + ">");
  }
}

void InitPreferences(DialogHandle dialog) {
  Os().Dialogs().SetControlChecked(dialog, kPrefSoundEffects, SoundEffectsOn != 0);
  Os().Dialogs().SetControlChecked(dialog, kPrefMusic, MusicOn != 0);
  // The radio button id is the first id plus the model, so model 2 checks control 1002.
  Os().Dialogs().SetControlChecked(dialog, kPrefShipModelFirst + GetShipModel(), true);
  uint32_t style = 0;
  const bool styleKnown = ReadWindowStyle(&style);
  // Run in window is checked when the style cannot be read, or when it lacks the full-screen bit.
  Os().Dialogs().SetControlChecked(dialog, kPrefRunInWindow, !styleKnown || !(style & StyleFullScreen));
  Os().Dialogs().SetControlChecked(dialog, kPrefStretch, StretchSetting != 0);
  // The strings 22, 23 and 24 are added in order, so list index = control mode - 1.
  for (uint32_t id : {22u, 23u, 24u}) Os().Dialogs().AddListItem(dialog, kPrefControlList, GameString(id));
  const int32_t mode = GetControlMode();
  // Modes 1..3 select items 0..2. Mode 0 (auto-detect) selects item 0, checks Auto-detect and
  // disables the list. Any other mode leaves the list unselected.
  if (mode >= 1 && mode <= 3) {
    Os().Dialogs().SelectListItem(dialog, kPrefControlList, mode - 1);
  } else if (mode == 0) {
    Os().Dialogs().SelectListItem(dialog, kPrefControlList, 0);
    Os().Dialogs().SetControlChecked(dialog, kPrefAutoDetect, true);
    EnableDialogControl(dialog, kPrefControlList, false);
  }
  for (uint32_t id : {56u, 57u}) Os().Dialogs().AddListItem(dialog, kPrefSoundtrackList, GameString(id));
  // SoundtrackIndex is used directly as the list index; ApplySettingsBytes keeps it at 0 or 1.
  Os().Dialogs().SelectListItem(dialog, kPrefSoundtrackList, SoundtrackIndex);
  ShowKeyNames(dialog);
}

void AcceptPreferences(DialogHandle dialog) {
  SoundEffectsOn = Os().Dialogs().IsControlChecked(dialog, kPrefSoundEffects) ? 1 : 0;
  MusicOn = Os().Dialogs().IsControlChecked(dialog, kPrefMusic) ? 1 : 0;
  // The first checked radio button among the six wins. If none is checked, the ship model stays as
  // it was.
  for (int32_t model = 0; model < 6; ++model) {
    if (Os().Dialogs().IsControlChecked(dialog, kPrefShipModelFirst + model)) {
      SetShipModel(model);
      break;
    }
  }
  // The screen mode switches now; stretching waits for the next start.
  uint32_t style = 0;
  // The stretch flag is taken from the current window style, not from the checkbox, so only the
  // screen mode changes now.
  const int32_t stretchNow = ReadWindowStyle(&style) && (style & StyleStretch) ? 1 : 0;
  ApplyWindowMode(Os().Dialogs().IsControlChecked(dialog, kPrefRunInWindow) ? 0 : 1, stretchNow);
  StretchSetting = Os().Dialogs().IsControlChecked(dialog, kPrefStretch) ? 1 : 0;
  // Auto-detect stores mode 0; otherwise selection index 2, for example, stores mode 3.
  SetControlMode(Os().Dialogs().IsControlChecked(dialog, kPrefAutoDetect)
                     ? 0
                     : Os().Dialogs().GetListSelection(dialog, kPrefControlList) + 1);
  const int32_t soundtrack = Os().Dialogs().GetListSelection(dialog, kPrefSoundtrackList);
  // Any other selection value keeps the current soundtrack.
  if (soundtrack == 0 || soundtrack == 1) SoundtrackIndex = soundtrack;
  Os().Dialogs().EndDialog(dialog, kDialogOk);
}

}  // namespace

// Only the init and command messages are handled; every other message is ignored.
void PreferencesDialogProc(DialogHandle dialog, uint32_t message, int32_t id, void*) {
  if (message == platform::kDialogInit) {
    InitPreferences(dialog);
    return;
  }
  if (message != platform::kDialogCommand) return;
  switch (id) {
    case kPrefOk:
      AcceptPreferences(dialog);
      break;
    case kPrefClearHallOfFame:
      // The second button (No) is the default, so pressing Enter does not clear the Hall of Fame.
      if (Os().Dialogs().MessageBox(OwnerWindow(), GameString(17), "",
                          platform::kBoxYesNo | platform::kBoxIconQuestion |
                              platform::kBoxDefaultSecond) == platform::kAnswerYes) {
        ResetHallOfFame();
      }
      break;
    case kPrefChangeKeys:
      // Key capture runs to its end before the labels are refreshed to show the new bindings.
      ChangeKeySettings(dialog);
      ShowKeyNames(dialog);
      break;
    case kPrefAutoDetect:
      // The list is enabled exactly when Auto-detect is unchecked, the same rule InitPreferences
      // applies.
      EnableDialogControl(dialog, kPrefControlList,
                          !Os().Dialogs().IsControlChecked(dialog, kPrefAutoDetect));
      break;
    case kPrefStretch:
      // Clicking Stretch only shows string 58; the checkbox state is read when OK is pressed.
      Os().Dialogs().MessageBox(OwnerWindow(), GameString(58), "", platform::kBoxOk);
      break;
    default:
      break;
  }
}

namespace {

// PrintScreen and F12 take screenshots, so they are never bound.
constexpr int32_t kKeyPrintScreen = 44;
constexpr int32_t kKeyF12 = 123;

// The lowest key code down, Shift included, that can be bound; -1 if none.
int32_t FirstBindableKeyDown() {
  // Scanning starts at code 3, and the lowest code down wins when several keys are held.
  for (int32_t key = 3; key < 256; ++key)
    if (key != kKeyPrintScreen && key != kKeyF12 && IsKeyDown(key)) return key;
  return -1;
}

// Pumps until no key is down, then until one is, and returns it; -1 if the
// program is asked to close meanwhile.
int32_t WaitForKey() {
  // Waiting for every key to be released first keeps a key still held when capture starts from
  // becoming a binding.
  do {
    PumpMessages();
    if (QuitRequested) return -1;
  } while (FirstBindableKeyDown() != -1);
  int32_t key;
  do {
    PumpMessages();
    if (QuitRequested) return -1;
    key = FirstBindableKeyDown();
  } while (key == -1);
  return key;
}

}  // namespace

int32_t RunDialogResource(uint16_t id, platform::DialogProc proc, void* context) {
  platform::DialogTemplate dialog;
  // -1 cannot equal kDialogOk, so a missing or malformed template never triggers a save.
  if (!LoadDialogTemplate(id, &dialog)) return -1;
  return Os().Dialogs().RunModalDialog(dialog, OwnerWindow(), proc, context);
}

void EnableDialogControl(DialogHandle dialog, int32_t id, bool enable) {
  Os().Dialogs().EnableControl(dialog, id, enable);
}

void ShowPreferences() {
  // Saved at once, so a crash or a kill later does not lose the choices.
  if (RunDialogResource(kPreferencesDialog, PreferencesDialogProc, nullptr) == kDialogOk) {
    SaveSettings();
  }
}

void ChangeKeySettings(DialogHandle owner) {
  platform::DialogTemplate keys;
  if (!LoadDialogTemplate(kKeySettingsDialog, &keys)) return;
  // A modeless dialog lets WaitForKey pump messages itself while the prompt is shown.
  const DialogHandle dialog = Os().Dialogs().CreateModelessDialog(keys, owner);
  if (dialog == 0) return;
  // The owner is disabled during capture and re-enabled on both the normal and the quit path,
  // before the prompt is destroyed.
  Os().Dialogs().EnableDialog(owner, false);
  const struct {
    int32_t* binding;
    uint32_t name;
  } asked[] = {{&KeyLeft, 52}, {&KeyRight, 53}, {&KeyFire, 54}};
  for (const auto& a : asked) {
    Os().Dialogs().SetControlText(dialog, kKeysAskedName, GameString(a.name));
    const int32_t key = WaitForKey();
    if (key < 0) break;  // closing: the remaining keys stay as they were
    *a.binding = key;
  }
  Os().Dialogs().EnableDialog(owner, true);
  Os().Dialogs().DestroyDialog(dialog);
}
