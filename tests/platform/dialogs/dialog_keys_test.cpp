// Dialogs and message boxes driven from the keyboard alone, through the
// headless backend's scripted keys.
#include "platform/dialogs/dialog_manager.h"
#include "platform/headless/headless_fixture.h"
#include "platform/dialogs/message_box_keys.h"

namespace hl = platform::headless;
using namespace testing_headless;
using platform::ControlKind;
using platform::DialogHandle;

namespace {

enum : int32_t {
  kRadio0 = 1000, kRadio1 = 1001, kRadio2 = 1002, kList = 1041, kAuto = 1042, kEffects = 1011,
  kDrop = 1048, kKeys = 1009, kClear = 1008, kOk = 1006,
};

// The Preferences dialog's kinds of control in its order.
platform::DialogTemplate Template() {
  platform::DialogTemplate t;
  t.caption = "Preferences";
  auto add = [&](int32_t id, ControlKind kind, uint32_t flags = 0) {
    platform::DialogControl c;
    c.id = id;
    c.kind = kind;
    c.flags = flags;
    t.controls.push_back(c);
  };
  add(-1, ControlKind::CenteredStatic);
  add(-1, ControlKind::GroupBox);
  add(kRadio0, ControlKind::RadioButton, platform::kControlGroupStart);
  add(kRadio1, ControlKind::RadioButton);
  add(kRadio2, ControlKind::RadioButton);
  add(-1, ControlKind::GroupBox);
  add(kList, ControlKind::ListBox, platform::kControlVScroll);
  add(kAuto, ControlKind::CheckBox);
  add(kEffects, ControlKind::CheckBox);
  add(-1, ControlKind::Static);
  add(kDrop, ControlKind::DropDownList);
  add(kKeys, ControlKind::PushButton);
  add(kClear, ControlKind::PushButton);
  add(kOk, ControlKind::PushButton, platform::kControlDefault);
  return t;
}

struct Session {
  std::vector<int32_t> commands;
  std::vector<int32_t> answers;
  int32_t capturedKey = -1;
};

void Proc(DialogHandle d, uint32_t message, int32_t id, void* context) {
  auto& run = *static_cast<Session*>(context);
  const platform::Platform& os = platform::Os();
  if (message == platform::kDialogInit) {
    for (const char* item : {"Mouse", "Keyboard", "Joystick"}) os.Dialogs().AddListItem(d, kList, item);
    os.Dialogs().SelectListItem(d, kList, 0);
    for (const char* item : {"Funky", "Triton"}) os.Dialogs().AddListItem(d, kDrop, item);
    os.Dialogs().SelectListItem(d, kDrop, 0);
    os.Dialogs().SetControlChecked(d, kRadio1, true);
    return;
  }
  run.commands.push_back(id);
  switch (id) {
    case kAuto: os.Dialogs().EnableControl(d, kList, !os.Dialogs().IsControlChecked(d, kAuto)); break;
    case kClear:
      run.answers.push_back(os.Dialogs().MessageBox(0, "Clear?", "", platform::kBoxYesNo |
                                                              platform::kBoxDefaultSecond));
      break;
    case kKeys: {
      platform::DialogTemplate small;
      small.caption = "Changing Key Settings";
      DialogHandle k = os.Dialogs().CreateModelessDialog(small, d);
      os.Dialogs().EnableDialog(d, false);
      // As the game does: every key up first, then the first key down.
      platform::Message m;
      bool released = false;
      for (int guard = 0; guard < 100000 && run.capturedKey < 0; ++guard) {
        if (os.Queue().PeekMessage(&m)) os.Windows().DispatchMessage(m);
        uint8_t state[256];
        os.Input().GetKeyboardState(state);
        int32_t down = -1;
        for (int vk = 3; vk < 256 && down < 0; ++vk)
          if (state[vk] & 0x80) down = vk;
        if (down < 0) released = true;
        if (released && down >= 0) run.capturedKey = down;
      }
      os.Dialogs().EnableDialog(d, true);
      os.Dialogs().DestroyDialog(k);
      break;
    }
    case kOk: os.Dialogs().EndDialog(d, 42); break;
  }
}

// "TAB" -> "+20 key down TAB\n+10 key up TAB\n", one press each.
std::string Presses(std::initializer_list<const char*> keys) {
  std::string s;
  for (const char* k : keys) s += std::string("+20 key down ") + k + "\n+10 key up " + k + "\n";
  return s;
}

class DialogKeysTest : public HeadlessTest {
 protected:
  int32_t Run(const std::string& script, Session* run) {
    Script("0 activate\n" + script);
    return Os().Dialogs().RunModalDialog(Template(), 0, Proc, run);
  }
  platform::DialogManager& M() { return Os().Dialogs().DialogState(); }
};

TEST_F(DialogKeysTest, TabAndArrowsReachEveryControlAndEnterPressesOk) {
  // Focus starts on the checked radio button; Down moves within the group
  // and checks; Tab goes on to the list, where Down selects the next item;
  // Space ticks Auto; Enter on a check box presses the default button, OK.
  Session run;
  EXPECT_EQ(Run(Presses({"DOWN", "TAB", "DOWN", "TAB", "SPACE", "RETURN"}), &run), 42);
  EXPECT_EQ(run.commands, (std::vector<int32_t>{kRadio2, kList, kAuto, kOk}));
  // Arrows on buttons and check boxes move as Tab does, down to OK.
  Session again;
  EXPECT_EQ(Run(Presses({"TAB", "TAB", "DOWN", "DOWN", "TAB", "DOWN", "DOWN", "SPACE"}), &again),
            42);
  // List, Auto, Effects, the drop-down, "Change Key Settings...", then the
  // two buttons after it.
  EXPECT_EQ(again.commands, (std::vector<int32_t>{kOk}));
}

TEST_F(DialogKeysTest, FocusWalksTheTabStopsBothWaysAndShowsFromTheFirstPress) {
  DialogHandle d = M().Create(Template(), 0, 0, nullptr, nullptr, true);
  Os().Dialogs().SetControlChecked(d, kRadio1, true);
  Os().Dialogs().AddListItem(d, kList, "Mouse");
  ASSERT_NE(M().Focused(d), nullptr);
  EXPECT_EQ(M().Focused(d)->def.id, kRadio1);  // the group's checked button
  EXPECT_FALSE(M().Find(d)->focusShown);
  const int32_t forward[] = {kList, kAuto, kEffects, kDrop, kKeys, kClear, kOk, kRadio1};
  for (int32_t id : forward) {
    M().Key(d, 9, false);
    EXPECT_EQ(M().Focused(d)->def.id, id);
  }
  EXPECT_TRUE(M().Find(d)->focusShown);
  M().Key(d, 9, true);
  EXPECT_EQ(M().Focused(d)->def.id, kOk);
  // A disabled control is no tab stop, and a click takes the focus.
  Os().Dialogs().EnableControl(d, kList, false);
  EXPECT_TRUE(M().Click(d, kRadio0));
  M().Key(d, 9, false);
  EXPECT_EQ(M().Focused(d)->def.id, kAuto);
  Os().Dialogs().EnableControl(d, kAuto, false);  // the focused control goes: the first stop takes over
  EXPECT_EQ(M().Focused(d)->def.id, kRadio0);
  // A disabled dialog takes no keys at all.
  Os().Dialogs().EnableDialog(d, false);
  EXPECT_EQ(M().Key(d, 40, false), -1);
  EXPECT_TRUE(Os().Dialogs().IsControlChecked(d, kRadio0));
}

TEST_F(DialogKeysTest, ArrowsWrapInRadioGroupsAndStopAtListEnds) {
  DialogHandle d = M().Create(Template(), 0, 0, nullptr, nullptr, true);
  Os().Dialogs().SetControlChecked(d, kRadio0, true);
  EXPECT_EQ(M().Key(d, 38, false), kRadio2);  // Up from the first wraps to the last
  EXPECT_TRUE(Os().Dialogs().IsControlChecked(d, kRadio2));
  EXPECT_FALSE(Os().Dialogs().IsControlChecked(d, kRadio0));
  EXPECT_EQ(M().Key(d, 39, false), kRadio0);  // Right wraps back
  Os().Dialogs().EnableControl(d, kRadio1, false);
  EXPECT_EQ(M().Key(d, 40, false), kRadio2);  // a disabled button is skipped

  for (const char* item : {"A", "B"}) Os().Dialogs().AddListItem(d, kList, item);
  M().Key(d, 9, false);
  EXPECT_EQ(M().Focused(d)->def.id, kList);
  EXPECT_EQ(M().Key(d, 40, false), kList);  // nothing selected: the first item
  EXPECT_EQ(Os().Dialogs().GetListSelection(d, kList), 0);
  EXPECT_EQ(M().Key(d, 40, false), kList);
  EXPECT_EQ(M().Key(d, 40, false), -1);  // at the end: no change, no command
  EXPECT_EQ(Os().Dialogs().GetListSelection(d, kList), 1);
  EXPECT_EQ(M().Key(d, 32, false), -1);  // Space does nothing to a list
}

TEST_F(DialogKeysTest, OpenDropDownTakesArrowsEnterAndEscape) {
  Session run;
  // Tab to the drop-down (radio, list, Auto, Effects, drop-down), open it
  // with Space, Down and Enter pick the second song; open again, move, Esc
  // leaves it; F4 opens, Up and Enter go back to the first.
  std::string keys = Presses({"TAB", "TAB", "TAB", "TAB", "SPACE", "DOWN", "RETURN", "SPACE",
                              "UP", "ESC", "F4", "UP", "RETURN", "RETURN"});
  EXPECT_EQ(Run(keys, &run), 42);
  EXPECT_EQ(run.commands, (std::vector<int32_t>{kDrop, kDrop, kOk}));

  DialogHandle d = M().Create(Template(), 0, 0, nullptr, nullptr, true);
  for (const char* item : {"A", "B", "C"}) Os().Dialogs().AddListItem(d, kDrop, item);
  Os().Dialogs().SelectListItem(d, kDrop, 1);
  M().SetDropDownOpen(d, kDrop, true);
  EXPECT_EQ(M().Focused(d)->def.id, kDrop);
  M().Key(d, 40, false);
  M().Key(d, 40, false);  // held at the last item
  EXPECT_EQ(M().FindControl(d, kDrop)->highlight, 2);
  EXPECT_EQ(Os().Dialogs().GetListSelection(d, kDrop), 1);  // nothing chosen while open
  EXPECT_EQ(M().Key(d, 13, false), kDrop);
  EXPECT_FALSE(M().FindControl(d, kDrop)->open);
  EXPECT_EQ(Os().Dialogs().GetListSelection(d, kDrop), 2);
  EXPECT_EQ(M().Key(d, 40, false), -1);  // closed: Down at the last item changes nothing
  EXPECT_EQ(M().Key(d, 38, false), kDrop);
  EXPECT_EQ(Os().Dialogs().GetListSelection(d, kDrop), 1);
}

TEST_F(DialogKeysTest, SpaceTogglesAndPressesEscapeNeverClosesPreferences) {
  Session run;
  // Tab to Effects, Space twice; Esc (nothing); Tab twice to "Change Key
  // Settings..." and Space presses it; then Tab to OK and Space.
  std::string keys = Presses({"TAB", "TAB", "TAB", "SPACE", "SPACE", "ESC"}) +
                     Presses({"TAB", "TAB", "ESC", "RETURN"});  // Enter on a focused button presses it
  keys += "+50 key down Q\n+10 key up Q\n" + Presses({"TAB", "TAB", "SPACE"});
  EXPECT_EQ(Run(keys, &run), 42);
  EXPECT_EQ(run.commands, (std::vector<int32_t>{kEffects, kEffects, kKeys, kOk}));
  EXPECT_EQ(run.capturedKey, 'Q');
}

TEST_F(DialogKeysTest, KeysBeingCapturedDoNotMoveTheDialogBehind) {
  Session run;
  // "Change Key Settings..." by the mouse; the arrow captured as a binding
  // must not move the radio buttons of the disabled dialog behind.
  std::string keys = "+20 dialog click 1009\n+50 key down DOWN\n+10 key up DOWN\n" +
                     Presses({"TAB", "TAB", "RETURN"});
  EXPECT_EQ(Run(keys, &run), 42);
  EXPECT_EQ(run.capturedKey, 40);
  EXPECT_EQ(run.commands, (std::vector<int32_t>{kKeys, kOk}));
}

TEST_F(DialogKeysTest, MessageBoxesAnswerFromTheKeyboard) {
  struct Case {
    uint32_t type;
    const char* keys;
    int32_t answer;
  };
  const Case cases[] = {
      {platform::kBoxYesNo | platform::kBoxDefaultSecond, "RETURN", platform::kAnswerNo},
      {platform::kBoxYesNo, "RETURN", platform::kAnswerYes},
      {platform::kBoxYesNo, "ESC", platform::kAnswerNo},
      {platform::kBoxYesNo | platform::kBoxDefaultSecond, "LEFT SPACE", platform::kAnswerYes},
      {platform::kBoxYesNo | platform::kBoxDefaultSecond, "TAB RETURN", platform::kAnswerYes},
      {platform::kBoxYesNo, "Y", platform::kAnswerYes},
      {platform::kBoxOk, "ESC", platform::kAnswerOk},
      {platform::kBoxOk, "RETURN", platform::kAnswerOk},
  };
  for (const Case& c : cases) {
    std::string script = "0 activate\n";
    std::string keys = c.keys;
    for (size_t at = 0; at <= keys.size();) {
      size_t end = keys.find(' ', at);
      if (end == std::string::npos) end = keys.size();
      std::string k = keys.substr(at, end - at);
      script += "+20 key down " + k + "\n+10 key up " + k + "\n";
      at = end + 1;
    }
    script += "+1000 dialog answer ok\n";  // never needed: the keys answer first
    Script(script);
    const uint32_t before = hl::Now();
    EXPECT_EQ(Os().Dialogs().MessageBox(0, "Sure?", "", c.type), c.answer) << c.keys;
    EXPECT_LT(hl::Now() - before, 1000u) << c.keys;
    Script("");
  }
  platform::MessageBoxKeys keys(platform::kBoxYesNo | platform::kBoxDefaultSecond);
  EXPECT_EQ(keys.Focus(), 1);
  EXPECT_FALSE(keys.FocusShown());
  EXPECT_EQ(keys.Key(39, false), 0);  // Right wraps to Yes
  EXPECT_EQ(keys.Focus(), 0);
  EXPECT_TRUE(keys.FocusShown());
}

}  // namespace
