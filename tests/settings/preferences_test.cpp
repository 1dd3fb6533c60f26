/*
 * Exercises the preferences dialog in two ways. PreferencesDialogProc's initialisation and command
 * handling run on a modeless copy, and ShowPreferences runs modally under a headless script that
 * clicks, selects, answers message boxes, presses keys or closes the program. Settings live in
 * globals such as SoundEffectsOn, MusicOn and the key variables, and in the fixture's window
 * record. That record's style and readable fields feed the dialog, and its styles list collects
 * each style written back. StoredRecord shows whether the settings record was saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/game_utils.h"
#include "input/input.h"
#include "runtime/runtime.h"
#include "settings/dialog_template.h"
#include "settings/preferences.h"
#include "settings_fixture.h"

namespace {

using platform::Os;
namespace headless = platform::headless;

class PreferencesTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_EQ(BootstrapInit(), S_OK);  // the message pump behind PumpMessages
    // QuitRequested is cleared before and after each test, so a script that closes the program
    // does not affect the next test.
    QuitRequested = 0;
  }
  void TearDown() override {
    BootstrapShutdown();
    QuitRequested = 0;
    SettingsTest::TearDown();
  }
  // The dialog without its modal loop, so its controls can be read.
  platform::DialogHandle OpenInitialised() {
    platform::DialogTemplate t;
    EXPECT_TRUE(LoadDialogTemplate(kPreferencesDialog, &t));
    platform::DialogHandle h = Os().Dialogs().CreateModelessDialog(t, 0);
    // kDialogInit fills the controls from the current globals, which is what the first test reads
    // back.
    PreferencesDialogProc(h, platform::kDialogInit, 0, nullptr);
    return h;
  }
  void Command(platform::DialogHandle h, int32_t id) {
    PreferencesDialogProc(h, platform::kDialogCommand, id, nullptr);
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(headless::LoadScript(text, &error)) << error;
  }
  std::string String(uint32_t id) {
    char text[256];
    LoadGameString(id, text, sizeof text);
    return text;
  }
  std::vector<uint8_t> HallOfFameImage() {
    std::vector<uint8_t> image(kHallOfFameBytes);
    CopyHallOfFameTo(image.data());
    return image;
  }
};

TEST_F(PreferencesTest, OpensWithTheCurrentSettings) {
  struct Case {
    const char* what;
    int effects, music, model, mode, track, stretch;
    uint32_t style;
    bool readable;
    int keys[3];
    // What the dialog shows.
    bool runInWindow, autoDetect, listEnabled;
    int listItem;
    const char* names[3];
  };
  // The list shows control mode - 1, so mode 2 shows item 1 and mode 3 shows item 2. Mode 0 ticks
  // auto-detect, disables the list and leaves item 0. Run in window is ticked for style 0 and also
  // when the style cannot be read; only a readable full-screen style clears it.
  const Case cases[] = {
      {"windowed, keyboard", 1, 0, 4, 2, 1, 1, 0, true, {37, 39, 27},
       true, false, true, 1, {"<Left Arrow>", "<Right Arrow>", "<Esc>"}},
      {"full screen, automatic", 0, 1, 0, 0, 0, 0, StyleFullScreen, true, {49, 50, 8},
       false, true, false, 0, {"<1>", "<2>", "<Backspace>"}},
      {"style unreadable, joystick", 1, 1, 5, 3, 0, 0, StyleFullScreen, false, {65, 32, 16},
       true, false, true, 2, {"<A>", "<Space>", "<Shift>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundEffectsOn = c.effects;
    MusicOn = c.music;
    SetShipModel(c.model);
    SetControlMode(c.mode);
    SoundtrackIndex = c.track;
    StretchSetting = c.stretch;
    window.style = c.style;
    window.readable = c.readable;
    // Key codes 37, 39 and 27 are shown as "<Left Arrow>", "<Right Arrow>" and "<Esc>".
    KeyLeft = c.keys[0], KeyRight = c.keys[1], KeyFire = c.keys[2];
    platform::DialogHandle h = OpenInitialised();
    EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefSoundEffects), c.effects == 1);
    EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefMusic), c.music == 1);
    for (int m = 0; m < 6; ++m) {
      EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefShipModelFirst + m), m == c.model) << m;
    }
    EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefRunInWindow), c.runInWindow);
    EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefStretch), c.stretch == 1);
    EXPECT_EQ(Os().Dialogs().IsControlChecked(h, kPrefAutoDetect), c.autoDetect);
    EXPECT_EQ(Os().Dialogs().IsControlEnabled(h, kPrefControlList), c.listEnabled);
    EXPECT_EQ(Os().Dialogs().GetListSelection(h, kPrefControlList), c.listItem);
    EXPECT_EQ(Os().Dialogs().GetListSelection(h, kPrefSoundtrackList), c.track);
    EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyLeftName), c.names[0]);
    EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyRightName), c.names[1]);
    EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyFireName), c.names[2]);
    Os().Dialogs().DestroyDialog(h);
  }
}

TEST_F(PreferencesTest, AutoDetectTickSwitchesTheDeviceList) {
  platform::DialogHandle h = OpenInitialised();
  ASSERT_TRUE(Os().Dialogs().IsControlEnabled(h, kPrefControlList));
  // Setting the check does not notify the dialog procedure, so Command delivers the click by hand.
  Os().Dialogs().SetControlChecked(h, kPrefAutoDetect, true);
  Command(h, kPrefAutoDetect);
  EXPECT_FALSE(Os().Dialogs().IsControlEnabled(h, kPrefControlList));
  Os().Dialogs().SetControlChecked(h, kPrefAutoDetect, false);
  Command(h, kPrefAutoDetect);
  EXPECT_TRUE(Os().Dialogs().IsControlEnabled(h, kPrefControlList));
  Os().Dialogs().DestroyDialog(h);
}

TEST_F(PreferencesTest, OkAppliesTheChoicesAndSavesThem) {
  struct Case {
    const char* what;
    const char* script;
    int mode;
  };
  // With OK (1006), list item n gives control mode n + 1. A click on auto-detect (1042) gives mode
  // 0 whatever the list shows.
  const Case cases[] = {
      {"joystick", "10 dialog select 1041 2\n20 dialog click 1006\n", 3},
      {"auto-detect whatever the list shows",
       "10 dialog select 1041 2\n20 dialog click 1042\n30 dialog click 1006\n", 0},
      {"keyboard", "10 dialog select 1041 1\n20 dialog click 1006\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting to mode 1 makes every case a change that must be applied.
    SetControlMode(1);
    Script(c.script);
    ShowPreferences();
    EXPECT_EQ(GetControlMode(), c.mode);
    std::vector<uint8_t> saved = StoredRecord();
    ASSERT_EQ(saved.size(), size_t{kSettingsRecordSize}) << "saved when OK closed the dialog";
    // The saved record keeps the control mode in the high four bits of byte 760.
    EXPECT_EQ(saved[760] >> 4, c.mode);
  }
}

TEST_F(PreferencesTest, OkTakesModelSoundsAndSoundtrack) {
  SetShipModel(0);
  Script(
      "10 dialog click 1003\n"    // Firebird
      "20 dialog click 1011\n"    // effects off
      "30 dialog select 1048 1\n" // Triton Run
      "40 dialog click 1006\n");
  ShowPreferences();
  // Radio ids 1000 to 1005 map to ship models 0 to 5, so 1003 gives 3.
  EXPECT_EQ(GetShipModel(), 3);
  EXPECT_EQ(SoundEffectsOn, 0);
  // Music was not clicked, so it stays on.
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(SoundtrackIndex, 1);
}

TEST_F(PreferencesTest, ClosingTheProgramInsteadOfOkChangesAndSavesNothing) {
  Script("10 dialog click 1012\n20 dialog select 1041 2\n");  // then the script runs out
  ShowPreferences();
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(GetControlMode(), 1);
  // No settings record was stored.
  EXPECT_TRUE(StoredRecord().empty());
}

TEST_F(PreferencesTest, UntickingRunInWindowGoesFullScreenAtOnce) {
  window.style = 0;  // windowed
  Script("10 dialog click 1040\n20 dialog click 1006\n");
  ShowPreferences();
  // Unticking Run in window writes back exactly one style, StyleFullScreen.
  EXPECT_EQ(window.styles, (std::vector<uint32_t>{StyleFullScreen}));
}

TEST_F(PreferencesTest, StretchShowsTheNoticeAndWaitsForTheNextStart) {
  window.style = StyleFullScreen;
  Script("10 dialog click 1043\n20 dialog answer ok\n30 dialog click 1043\n40 dialog answer ok\n"
         "50 dialog click 1043\n60 dialog answer ok\n70 dialog click 1006\n");
  // Each of the three stretch clicks raises a notice that the script answers with ok.
  ShowPreferences();
  const auto& boxes = headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u) << "one notice for every click";
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, String(58));
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.type, uint32_t{platform::kBoxOk});
  }
  // Three toggles leave the stretch setting at 1.
  EXPECT_EQ(StretchSetting, 1);
  // The window keeps its stretch state: only full screen is written back.
  EXPECT_EQ(window.styles, (std::vector<uint32_t>{StyleFullScreen}));
}

TEST_F(PreferencesTest, ClearingTheHallOfFameAsksFirst) {
  std::vector<uint8_t> defaults = HallOfFameImage();
  std::vector<uint8_t> changed = defaults;
  changed[1] = 'Z';
  changed[34] = 0x7F;
  // Two bytes of the hall of fame are changed, so a clear shows up as a return to the defaults.
  CopyHallOfFameFrom(changed.data());

  Script("10 dialog click 1008\n20 dialog answer no\n30 dialog click 1006\n");
  ShowPreferences();
  EXPECT_EQ(HallOfFameImage(), changed);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  const auto& box = headless::MessageBoxes()[0];
  EXPECT_EQ(box.text, String(17));
  EXPECT_EQ(box.caption, "");
  // A yes/no box with a question icon, with the second button as the default.
  EXPECT_EQ(box.type, uint32_t{platform::kBoxYesNo | platform::kBoxIconQuestion |
                               platform::kBoxDefaultSecond});

  Script("110 dialog click 1008\n120 dialog answer yes\n130 dialog click 1006\n");
  ShowPreferences();
  // Answering yes restores the default hall of fame image.
  EXPECT_EQ(HallOfFameImage(), defaults);
}

TEST_F(PreferencesTest, KeyCaptureWaitsForReleaseAndTakesAnyKey) {
  platform::DialogHandle h = OpenInitialised();
  // Space is still held from what opened the capture: it must not count.
  headless::KeyEvent(kKeySpace, true);
  Script(
      "100 key up SPACE\n"
      "200 key down A\n250 key up A\n"
      "300 key down SHIFT\n350 key up SHIFT\n"
      "400 key down ESC\n450 key up ESC\n");
  // Change Keys captures left, right and fire in that order, each from the next key pressed and
  // released. Releasing the held Space is not taken as a key.
  Command(h, kPrefChangeKeys);
  EXPECT_EQ(KeyLeft, 'A');
  EXPECT_EQ(KeyRight, kKeyShift);
  EXPECT_EQ(KeyFire, kKeyEscape);
  EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyLeftName), "<A>");
  EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyRightName), "<Shift>");
  EXPECT_EQ(Os().Dialogs().GetControlText(h, kPrefKeyFireName), "<Esc>");
  EXPECT_EQ(headless::OpenDialogCount(), 1) << "the key dialog is gone";
  Os().Dialogs().DestroyDialog(h);
}

// PrintScreen and F12 are the screenshot keys: pressed during the capture
// they are passed over, and the next key is taken.
TEST_F(PreferencesTest, KeyCaptureRefusesTheScreenshotKeys) {
  platform::DialogHandle h = OpenInitialised();
  Script(
      "100 key down F12\n150 key up F12\n"
      "200 key down 44\n250 key up 44\n"
      "300 key down B\n350 key up B\n"
      "400 key down F12\n420 key down C\n450 key up C\n460 key up F12\n"
      "500 key down D\n550 key up D\n");
  Command(h, kPrefChangeKeys);
  // F12 and key 44 are skipped. C is taken even though F12 is still held when it is pressed.
  EXPECT_EQ(KeyLeft, 'B');
  EXPECT_EQ(KeyRight, 'C');
  EXPECT_EQ(KeyFire, 'D');
  Os().Dialogs().DestroyDialog(h);
}

TEST_F(PreferencesTest, KeyCaptureStopsWhenTheProgramCloses) {
  platform::DialogHandle h = OpenInitialised();
  Script("100 key down A\n150 key up A\n200 close\n");
  Command(h, kPrefChangeKeys);
  EXPECT_EQ(KeyLeft, 'A');
  // Closing the program ends the capture after the first key, leaving right and fire as they were.
  EXPECT_EQ(KeyRight, 50) << "unchanged";
  EXPECT_EQ(KeyFire, 8) << "unchanged";
  Os().Dialogs().DestroyDialog(h);
}

}  // namespace
