/*
 * Checks dialog templates parsed from the resource table. LoadDialogTemplate is called by id for
 * the preferences and key-settings dialogs, and ExpectControls compares each parsed control, in
 * order, with an expected id, kind, text and rectangle. The key-settings fixture copies the dialog
 * bytes from the built-in table, then OverrideResourceTable swaps in its own table so the icon
 * resource can be present or missing. TearDown restores the built-in table with a null override.
 * ParseDialogResource must reject cut or padded bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/resources.h"
#include "settings/dialog_template.h"

namespace {

using platform::ControlKind;

struct ExpectedControl {
  int32_t id;
  ControlKind kind;
  const char* text;  // null: any text but an empty one
  int32_t x, y, width, height;
};

void ExpectControls(const platform::DialogTemplate& t, const std::vector<ExpectedControl>& want) {
  // A failed count ASSERT only leaves this helper, so callers check the size again before indexing
  // controls.
  ASSERT_EQ(t.controls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const platform::DialogControl& c = t.controls[i];
    const ExpectedControl& w = want[i];
    // Each failure is tagged with the control's index and expected text; a null text shows as
    // empty.
    SCOPED_TRACE(testing::Message() << "control " << i << " \"" << (w.text ? w.text : "") << "\"");
    EXPECT_EQ(c.id, w.id);
    EXPECT_EQ(c.kind, w.kind);
    if (w.text) {
      EXPECT_EQ(c.text, w.text);
    } else {
      EXPECT_FALSE(c.text.empty());
    }
    EXPECT_EQ(c.x, w.x);
    EXPECT_EQ(c.y, w.y);
    EXPECT_EQ(c.width, w.width);
    EXPECT_EQ(c.height, w.height);
  }
}

TEST(DialogTemplates, PreferencesHasEveryControlInPlace) {
  platform::DialogTemplate t;
  ASSERT_TRUE(LoadDialogTemplate(1000, &t));
  EXPECT_EQ(t.caption, "Preferences");
  EXPECT_EQ(t.width, 262);
  EXPECT_EQ(t.height, 236);
  EXPECT_EQ(t.fontSize, 8);
  using K = ControlKind;
  // Controls are expected in template order. Captions, group boxes and labels all use id -1.
  const std::vector<ExpectedControl> want = {
      {-1, K::CenteredStatic, "Zentrova  - Version 1.2", 80, 5, 100, 8},
      {-1, K::CenteredStatic, nullptr, 65, 15, 130, 8},  // the two notice lines
      {-1, K::CenteredStatic, nullptr, 70, 25, 120, 8},
      {-1, K::GroupBox, "Ship Model", 5, 45, 125, 50},
      {1000, K::RadioButton, "ZereZazoro", 15, 60, 55, 8},
      {1001, K::RadioButton, "Ultra", 15, 70, 30, 8},
      {1002, K::RadioButton, "Icerunner", 15, 80, 45, 8},
      {1003, K::RadioButton, "Firebird", 75, 60, 39, 8},
      {1004, K::RadioButton, "G-Runner", 75, 70, 47, 8},
      {1005, K::RadioButton, "Varnok's", 75, 80, 49, 8},
      {-1, K::GroupBox, "Ship Control", 140, 45, 115, 60},
      {1041, K::ListBox, "", 145, 55, 105, 30},
      {1042, K::CheckBox, "Auto-detect while playing", 145, 90, 95, 10},
      {-1, K::GroupBox, "Sounds", 5, 100, 125, 60},
      {1011, K::CheckBox, "Sound Effects", 15, 110, 61, 10},
      {1012, K::CheckBox, "Music", 90, 110, 35, 10},
      {-1, K::Static, "Sountrack:", 15, 125, 36, 8},
      {1048, K::DropDownList, "", 15, 135, 105, 20},
      {-1, K::GroupBox, "Keyboard Control", 140, 110, 115, 90},
      {-1, K::Static, "Left:", 150, 125, 25, 10},
      {-1, K::Static, "Right:", 150, 135, 25, 10},
      {-1, K::Static, "Fire:", 150, 145, 25, 10},
      {1044, K::Static, "", 180, 125, 55, 8},
      {1045, K::Static, "", 180, 135, 55, 8},
      {1046, K::Static, "", 180, 145, 55, 8},
      {1009, K::PushButton, "Change Key Settings...", 150, 180, 95, 15},
      {-1, K::GroupBox, "Playscreen", 5, 165, 125, 35},
      {1040, K::CheckBox, "Run in window", 15, 175, 85, 10},
      {1043, K::CheckBox, "Stretch to fullscreen", 15, 185, 83, 11},
      {1008, K::PushButton, "Clear Hall of Fame...", 5, 215, 85, 15},
      {1006, K::PushButton, "OK", 210, 215, 45, 15},
  };
  ExpectControls(t, want);
  // Repeated because a fatal failure inside ExpectControls does not end this test, and the checks
  // below index controls 4 to 11.
  ASSERT_EQ(t.controls.size(), want.size());
  // The ship radio buttons form one group; the device list scrolls.
  EXPECT_EQ(t.controls[4].flags & platform::kControlGroupStart, platform::kControlGroupStart);
  for (int i = 5; i < 10; ++i) EXPECT_EQ(t.controls[i].flags & platform::kControlGroupStart, 0u);
  EXPECT_EQ(t.controls[11].flags & platform::kControlVScroll, platform::kControlVScroll);
}

// The key-settings template, with and without its icon resource.
class KeySettingsTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(FindResourceData("DIALOG", 1010, &data, &size), S_OK);
    // The dialog bytes are copied into the fixture before any override, so the override tables
    // point at memory the fixture owns.
    dialog_.assign(data, data + size);
    icon_.assign(32 * 32 * 4, 0);
    // The 32 x 32 RGBA picture holds i * 7 truncated to 8 bits, so a byte-for-byte comparison
    // catches misplaced data.
    for (size_t i = 0; i < icon_.size(); ++i) icon_[i] = uint8_t(i * 7);
  }
  void TearDown() override { OverrideResourceTable(nullptr, 0); }
  std::vector<uint8_t> dialog_, icon_;
};

TEST_F(KeySettingsTemplate, AsksForAKeyBesideItsIcon) {
  const ResourceEntry table[] = {
      {"DIALOG", 1010, dialog_.data(), uint32_t(dialog_.size())},
      {"ICON", 1200, icon_.data(), uint32_t(icon_.size())},
  };
  // Only the first count entries are used, so 2 makes the dialog and the icon visible.
  OverrideResourceTable(table, 2);
  platform::DialogTemplate t;
  ASSERT_TRUE(LoadDialogTemplate(1010, &t));
  EXPECT_EQ(t.caption, "Changing Key Settings");
  EXPECT_EQ(t.width, 162);
  EXPECT_EQ(t.height, 41);
  ExpectControls(t, {
                        {-1, ControlKind::Static, "Please hit a key for", 45, 15, 60, 8},
                        {1047, ControlKind::Static, "", 110, 15, 30, 10},
                        {-1, ControlKind::Icon, "", 5, 10, 18, 20},
                    });
  ASSERT_EQ(t.controls.size(), 3u);
  EXPECT_EQ(t.controls[2].icon.width, 32);
  EXPECT_EQ(t.controls[2].icon.height, 32);
  // The icon control takes the ICON resource's size and pixels unchanged.
  EXPECT_EQ(t.controls[2].icon.rgba, icon_);

  // Without the icon resource the dialog still loads, with an empty picture.
  OverrideResourceTable(table, 1);
  ASSERT_TRUE(LoadDialogTemplate(1010, &t));
  EXPECT_TRUE(t.controls[2].icon.rgba.empty());
}

TEST_F(KeySettingsTemplate, DamagedBytesAreRefusedAtEveryLength) {
  platform::DialogTemplate t;
  // Every prefix is refused, from 0 bytes up to one byte short.
  for (size_t n = 0; n < dialog_.size(); ++n) {
    EXPECT_FALSE(ParseDialogResource(dialog_.data(), n, &t)) << "cut at " << n;
  }
  std::vector<uint8_t> longer = dialog_;
  longer.push_back(0);
  // One extra byte is refused too, so the length must match the template exactly.
  EXPECT_FALSE(ParseDialogResource(longer.data(), longer.size(), &t)) << "trailing byte";
  EXPECT_FALSE(LoadDialogTemplate(4321, &t)) << "no such dialog";
}

}  // namespace
