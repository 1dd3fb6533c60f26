// The web backend's plain C++ pieces: the page's key codes as the codes the
// settings record stores, and the JSON the page builds its dialogs from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/web/html_dialogs.h"
#include "platform/web/key_map.h"

namespace platform::web {
namespace {

// Letters and digits give their uppercase ASCII codes, the numpad digits run from 96, and F1 to
// F12 run from 112. Left and right modifier keys share one code, and NumpadEnter gives the same
// code as Enter.
TEST(WebKeyMap, PageKeyCodesGiveTheStoredCodes) {
  struct Case {
    const char* code;
    uint8_t vk;
  } cases[] = {
      {"KeyA", 65},        {"KeyZ", 90},          {"Digit1", 49},     {"Digit0", 48},
      {"Numpad0", 96},     {"Numpad9", 105},      {"F1", 112},        {"F9", 120},
      {"F10", 121},        {"F12", 123},          {"Enter", 13},      {"NumpadEnter", 13},
      {"Escape", 27},      {"Backspace", 8},      {"Tab", 9},         {"Space", 32},
      {"ShiftLeft", 16},   {"ShiftRight", 16},    {"ControlLeft", 17}, {"ControlRight", 17},
      {"AltLeft", 18},     {"AltRight", 18},      {"PageUp", 33},     {"PageDown", 34},
      {"ArrowLeft", 37},   {"ArrowUp", 38},       {"ArrowRight", 39}, {"ArrowDown", 40},
      {"Delete", 46},      {"Comma", 188},        {"Minus", 189},     {"Quote", 222},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromCode(c.code), c.vk) << c.code;
}

TEST(WebKeyMap, CodesOutsideTheGamesKeysGiveZero) {
  // Empty codes, bare prefixes, lowercase or doubled letters, a non-digit suffix, F outside 1 to
  // 12, and keys outside the set all give 0.
  for (const char* code : {"", "Key", "Keya", "KeyAB", "Digit", "DigitX", "F0", "F13", "F1x",
                           "F123", "Numpad", "NumpadX", "Fn", "AudioVolumeUp", "Lang1"})
    EXPECT_EQ(VirtualKeyFromCode(code), 0) << '"' << code << '"';
}

TEST(WebKeyMap, MouseButtonsAreTheGamesButtonKeys) {
  // The page numbers buttons 0 left, 1 middle and 2 right; they give 1, 4 and 2, and any other
  // number gives 0.
  EXPECT_EQ(VirtualKeyFromMouseButton(0), 1);
  EXPECT_EQ(VirtualKeyFromMouseButton(1), 4);
  EXPECT_EQ(VirtualKeyFromMouseButton(2), 2);
  EXPECT_EQ(VirtualKeyFromMouseButton(3), 0);
  EXPECT_EQ(VirtualKeyFromMouseButton(-1), 0);
}

// The page parses these with JSON.parse: texts must arrive escaped and as
// UTF-8, and radio buttons must carry their group.
TEST(WebDialogJson, TemplateAndStateCarryEveryControl) {
  DialogManager dialogs;
  DialogTemplate t;
  t.caption = "Say \"hi\"\\now";
  t.width = 200;
  t.height = 100;
  t.controls = {
      {10, ControlKind::RadioButton, "&Mouse", 5, 6, 50, 10, kControlGroupStart, {}},
      {11, ControlKind::RadioButton, "Keys", 5, 18, 50, 10, 0, {}},
      {12, ControlKind::CheckBox, "Caf\xE9\ttab", 5, 30, 50, 10, kControlGroupStart, {}},
      {13, ControlKind::DropDownList, "", 5, 42, 50, 40, 0, {}},
      {1, ControlKind::PushButton, "OK", 5, 80, 40, 12, kControlDefault, {}},
  };
  DialogHandle h = dialogs.Create(t, 0, 0, nullptr, nullptr, true);
  LiveDialog* d = dialogs.Find(h);
  ASSERT_NE(d, nullptr);
  // These changes are made on the live dialog after Create; StateJson below must show them, while
  // the template keeps the controls' layout.
  d->Control(11)->checked = true;
  d->Control(13)->items = {"One", "Two"};
  d->Control(13)->selected = 1;
  d->Control(12)->enabled = false;

  std::string tmpl = html_dialogs::TemplateJson(*d);
  // Quotes and backslashes in texts come out escaped, so JSON.parse gets back the original
  // caption.
  EXPECT_NE(tmpl.find("\"caption\":\"Say \\\"hi\\\"\\\\now\""), std::string::npos) << tmpl;
  // Each kControlGroupStart opens a new group number: the first radio button is in group 1, and
  // the check box starts group 2, which the OK button also belongs to.
  EXPECT_NE(tmpl.find("{\"id\":10,\"kind\":\"radio\",\"text\":\"&Mouse\",\"x\":5,\"y\":6,"
                      "\"w\":50,\"h\":10,\"group\":1}"),
            std::string::npos)
      << tmpl;
  EXPECT_NE(tmpl.find("\"id\":11,\"kind\":\"radio\""), std::string::npos);
  EXPECT_NE(tmpl.find("\"group\":1}"), std::string::npos);
  EXPECT_NE(tmpl.find("\"text\":\"Caf\xC3\xA9\\u0009tab\""), std::string::npos) << tmpl;
  EXPECT_NE(tmpl.find("\"kind\":\"dropdown\""), std::string::npos);
  // Enter on the page presses the button marked default, and only that one.
  EXPECT_NE(tmpl.find("\"id\":1,\"kind\":\"button\",\"text\":\"OK\",\"x\":5,\"y\":80,"
                      "\"w\":40,\"h\":12,\"group\":2,\"default\":true}"),
            std::string::npos)
      << tmpl;
  // The first and last "default" are at the same position, so exactly one control carries it.
  EXPECT_EQ(tmpl.find("\"default\""), tmpl.rfind("\"default\""));

  // The state lists every control in template order. A control without a list has empty items and
  // selected -1, and the dialog's own enabled flag comes first.
  std::string state = html_dialogs::StateJson(*d);
  EXPECT_EQ(state,
            "{\"enabled\":true,\"controls\":["
            "{\"checked\":false,\"enabled\":true,\"text\":\"&Mouse\",\"items\":[],\"selected\":-1},"
            "{\"checked\":true,\"enabled\":true,\"text\":\"Keys\",\"items\":[],\"selected\":-1},"
            "{\"checked\":false,\"enabled\":false,\"text\":\"Caf\xC3\xA9\\u0009tab\",\"items\":[],"
            "\"selected\":-1},"
            "{\"checked\":false,\"enabled\":true,\"text\":\"\",\"items\":[\"One\",\"Two\"],"
            "\"selected\":1},"
            "{\"checked\":false,\"enabled\":true,\"text\":\"OK\",\"items\":[],\"selected\":-1}]}");
}

}  // namespace
}  // namespace platform::web
