// Dialogs and message boxes driven by script commands.
#include "platform/dialogs/dialog_manager.h"
#include "platform/headless/headless_fixture.h"

namespace hl = platform::headless;
using namespace testing_headless;
using platform::ControlKind;
using platform::DialogHandle;

namespace {

// Control ids of the test Preferences template; S_OK is the OK button, whose command ends the
// dialog.
enum : int32_t {
  S_OK = 1006, kClear = 1008, kKeys = 1009, kEffects = 1011, kList = 1041, kAuto = 1042,
  kRadio0 = 1000, kRadio1 = 1001, kRadio2 = 1002, kOther0 = 1100, kOther1 = 1101,
};

// The template has two radio groups, each opened by kControlGroupStart. The list box also starts a
// group, so the second radio group ends at kOther1.
platform::DialogTemplate Template() {
  platform::DialogTemplate t;
  t.caption = "Preferences";
  t.width = 262;
  t.height = 236;
  auto add = [&](int32_t id, ControlKind kind, const char* text, uint32_t flags = 0) {
    platform::DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.flags = flags;
    t.controls.push_back(c);
  };
  add(-1, ControlKind::GroupBox, "Ship Model");
  add(kRadio0, ControlKind::RadioButton, "One", platform::kControlGroupStart);
  add(kRadio1, ControlKind::RadioButton, "Two");
  add(kRadio2, ControlKind::RadioButton, "Three");
  add(kOther0, ControlKind::RadioButton, "Other one", platform::kControlGroupStart);
  add(kOther1, ControlKind::RadioButton, "Other two");
  add(kList, ControlKind::ListBox, "", platform::kControlGroupStart);
  add(kAuto, ControlKind::CheckBox, "Auto");
  add(kEffects, ControlKind::CheckBox, "Sound Effects");
  add(kKeys, ControlKind::PushButton, "Change Key Settings...");
  add(kClear, ControlKind::PushButton, "Clear Hall of Fame...");
  add(S_OK, ControlKind::PushButton, "OK");
  return t;
}

struct Session {
  // Each command is stored with the clock tick at which the procedure received it, so tests can
  // check script timing.
  std::vector<std::pair<int32_t, uint32_t>> commands;  // (id, time)
  std::vector<int32_t> answers;
  int32_t capturedKey = -1;
  uint32_t capturedAt = 0;
  bool effectsAtCommand = false;
  // -2 marks that no list command has been seen yet.
  int32_t listAtCommand = -2;
};

void Proc(DialogHandle d, uint32_t message, int32_t id, void* context) {
  auto& run = *static_cast<Session*>(context);
  const platform::Platform& os = platform::Os();
  // On init, the list is filled and its first item selected, and kRadio1 is checked. Every other
  // message is recorded as a command.
  if (message == platform::kDialogInit) {
    for (const char* item : {"Mouse", "Keyboard", "Joystick"}) os.Dialogs().AddListItem(d, kList, item);
    os.Dialogs().SelectListItem(d, kList, 0);
    os.Dialogs().SetControlChecked(d, kRadio1, true);
    return;
  }
  run.commands.push_back({id, os.Clock().TickCount()});
  switch (id) {
    case kEffects: run.effectsAtCommand = os.Dialogs().IsControlChecked(d, kEffects); break;
    case kList: run.listAtCommand = os.Dialogs().GetListSelection(d, kList); break;
    // While Auto is ticked the list is disabled, so the scripted list selections that follow are
    // refused.
    case kAuto: os.Dialogs().EnableControl(d, kList, !os.Dialogs().IsControlChecked(d, kAuto)); break;
    case kClear:
      run.answers.push_back(os.Dialogs().MessageBox(0, "Clear?", "", platform::kBoxYesNo |
                                                              platform::kBoxIconQuestion |
                                                              platform::kBoxDefaultSecond));
      break;
    // The parent dialog is disabled while the small window is open and enabled again before that
    // window is destroyed. Commands queued for later then land on a live dialog, as
    // KeysArriveWhileTheKeySettingsWindowWaits checks.
    case kKeys: {
      // The key-settings window: pump until a key goes down.
      platform::DialogTemplate small;
      small.caption = "Changing Key Settings";
      DialogHandle k = os.Dialogs().CreateModelessDialog(small, d);
      os.Dialogs().EnableDialog(d, false);
      platform::Message m;
      // Messages are pumped one at a time and the keyboard state is scanned from code 3 upward for
      // a set high bit. The guard bounds the wait if no key ever goes down.
      for (int guard = 0; guard < 100000 && run.capturedKey < 0; ++guard) {
        if (os.Queue().PeekMessage(&m)) os.Windows().DispatchMessage(m);
        uint8_t state[256];
        os.Input().GetKeyboardState(state);
        for (int vk = 3; vk < 256; ++vk)
          if (state[vk] & 0x80) {
            run.capturedKey = vk;
            run.capturedAt = os.Clock().TickCount();
            // This break leaves only the scan. The outer loop stops because capturedKey is no
            // longer negative.
            break;
          }
      }
      os.Dialogs().EnableDialog(d, true);
      os.Dialogs().DestroyDialog(k);
      break;
    }
    // 42 becomes RunModalDialog's return value, which the tests check.
    case S_OK: os.Dialogs().EndDialog(d, 42); break;
  }
}

class DialogTest : public HeadlessTest {
 protected:
  int32_t RunDialog(Session* run) {
    return Os().Dialogs().RunModalDialog(Template(), 0, Proc, run);
  }
  static bool Checked(int32_t id) { return platform::Os().Dialogs().IsControlChecked(hl::TopDialog(), id); }
};

TEST_F(DialogTest, ScriptedCommandsChangeControlsThenReachTheProcedure) {
  // "+10" counts from the line before, so the four commands fall at 100, 110, 120 and 130. The
  // dialog ends at 130, which is why the clock reads 130 afterwards.
  Script("100 dialog check 1011 1\n"
         "+10 dialog select 1041 2\n"
         "+10 dialog click 1000\n"
         "+10 dialog click 1006\n");
  Session run;
  EXPECT_EQ(RunDialog(&run), 42);
  EXPECT_EQ(hl::Now(), 130u);
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {kEffects, 100}, {kList, 110}, {kRadio0, 120}, {S_OK, 130}};
  EXPECT_EQ(run.commands, expected);
  EXPECT_TRUE(run.effectsAtCommand);  // the state changed before the command
  EXPECT_EQ(run.listAtCommand, 2);
  EXPECT_EQ(hl::OpenDialogCount(), 0);
}

TEST_F(DialogTest, RadioButtonsClearTheirGroupOnly) {
  platform::DialogManager& m = Os().Dialogs().DialogState();
  // The dialog is made straight through the manager with no procedure, so the calls below only
  // change control state.
  DialogHandle d = m.Create(Template(), 0, 0, nullptr, nullptr, false);
  Os().Dialogs().SetControlChecked(d, kRadio1, true);
  Os().Dialogs().SetControlChecked(d, kOther0, true);
  // Clicking kRadio2 unchecks kRadio1 in its own group, but kOther0 in the other group stays
  // checked. Check behaves the same way within a group.
  EXPECT_TRUE(m.Click(d, kRadio2));
  EXPECT_FALSE(Os().Dialogs().IsControlChecked(d, kRadio1));
  EXPECT_TRUE(Os().Dialogs().IsControlChecked(d, kRadio2));
  EXPECT_TRUE(Os().Dialogs().IsControlChecked(d, kOther0));  // another group
  EXPECT_TRUE(m.Check(d, kOther1, true));
  EXPECT_FALSE(Os().Dialogs().IsControlChecked(d, kOther0));
  EXPECT_TRUE(m.Click(d, kEffects));
  EXPECT_TRUE(Os().Dialogs().IsControlChecked(d, kEffects));
  EXPECT_TRUE(m.Click(d, kEffects));  // check boxes toggle
  EXPECT_FALSE(Os().Dialogs().IsControlChecked(d, kEffects));
  // Selecting in an empty list is refused rather than clamped.
  EXPECT_FALSE(m.Select(d, kList, 0));  // no items yet
  EXPECT_FALSE(m.Click(d, 4242));
  EXPECT_EQ(m.LastRefusal(), "the dialog \"Preferences\" has no control 4242");
  Os().Dialogs().EnableControl(d, kEffects, false);
  EXPECT_FALSE(m.Click(d, kEffects));
  Os().Dialogs().EnableDialog(d, false);
  EXPECT_FALSE(m.Click(d, S_OK));
  EXPECT_EQ(Os().Dialogs().GetControlText(d, S_OK), "OK");
  Os().Dialogs().SetControlText(d, S_OK, "Done");
  EXPECT_EQ(Os().Dialogs().GetControlText(d, S_OK), "Done");
  // Once the dialog is destroyed, the stale handle's control text reads empty.
  m.Destroy(d);
  EXPECT_EQ(Os().Dialogs().GetControlText(d, S_OK), "");
}

TEST_F(DialogTest, DisabledControlsIgnoreScriptedClicks) {
  Script("10 dialog click 1042\n"   // ticks Auto, which disables the list
         "20 dialog select 1041 1\n"  // dropped
         "30 dialog click 1006\n");
  Session run;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunDialog(&run), 42);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("script:2: control 1041 is disabled"), std::string::npos) << err;
  const std::vector<std::pair<int32_t, uint32_t>> expected = {{kAuto, 10}, {S_OK, 30}};
  EXPECT_EQ(run.commands, expected);
}

TEST_F(DialogTest, MessageBoxesTakeScriptedAnswersOrTheirDefault) {
  // The first box finds its answer queued; the second waits for one; the
  // third finds the script exhausted and says No.
  Script("10 dialog answer yes\n"
         "20 dialog click 1008\n"
         "30 dialog click 1008\n"
         "+50 dialog answer no\n"
         "100 dialog click 1006\n");
  Session run;
  EXPECT_EQ(RunDialog(&run), 42);
  EXPECT_EQ(run.answers, (std::vector<int32_t>{platform::kAnswerYes, platform::kAnswerNo}));
  Script("");
  // With the script empty, a Yes/No box defaults to No and an OK box to OK.
  EXPECT_EQ(Os().Dialogs().MessageBox(0, "Clear?", "", platform::kBoxYesNo), platform::kAnswerNo);
  EXPECT_EQ(Os().Dialogs().MessageBox(0, "Later.", "", platform::kBoxOk), platform::kAnswerOk);
  // The queued Yes does not fit an OK box, so the answer is OK and a warning goes to stderr, which
  // is captured so it stays out of the output.
  hl::AnswerMessageBox(platform::kAnswerYes);  // does not fit a notice: OK
  testing::internal::CaptureStderr();
  EXPECT_EQ(Os().Dialogs().MessageBox(0, "Later.", "", platform::kBoxOk), platform::kAnswerOk);
  testing::internal::GetCapturedStderr();
  // Five boxes are logged in order: yes, no, the default no, and two "Later." notices.
  ASSERT_EQ(hl::MessageBoxes().size(), 5u);
  EXPECT_EQ(hl::MessageBoxes()[1].answer, platform::kAnswerNo);
  EXPECT_EQ(hl::MessageBoxes()[3].text, "Later.");
}

TEST_F(DialogTest, KeysArriveWhileTheKeySettingsWindowWaits) {
  // The key goes down at 200 inside the key-settings loop, so it is captured at 200. The click on
  // 1011 at 300 reaches the Preferences dialog again.
  Script("100 dialog click 1009\n"
         "+100 key down Q\n"
         "+50 key up Q\n"
         "+50 dialog click 1011\n"   // lands on the re-enabled dialog
         "+10 dialog click 1006\n");
  Session run;
  EXPECT_EQ(RunDialog(&run), 42);
  EXPECT_EQ(run.capturedKey, 'Q');
  EXPECT_EQ(run.capturedAt, 200u);
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {kKeys, 100}, {kEffects, 300}, {S_OK, 310}};
  EXPECT_EQ(run.commands, expected);
}

TEST_F(DialogTest, ExhaustedScriptEndsTheDialogAndTheProgram) {
  FramedWindow(100, 100, 640, 480);
  Script("10 dialog check 1011 1\n");
  Session run;
  // When the script runs out with the dialog still open, the dialog returns -1 and the framed
  // window is sent one close and one destroy.
  EXPECT_EQ(RunDialog(&run), -1);
  EXPECT_EQ(Seen(platform::kMsgClose).size(), 1u);
  EXPECT_EQ(Seen(platform::kMsgDestroy).size(), 1u);
  platform::Message m;
  // GetMessage returns false on the quit message, which it still copies out.
  EXPECT_FALSE(Os().Queue().GetMessage(&m));  // the quit message waits for the program's loop
  EXPECT_EQ(m.message, uint32_t{platform::kMsgQuit});
}

TEST_F(DialogTest, CommandsWithoutADialogAreDroppedWithAWarning) {
  Script("5 dialog click 1006\n");
  testing::internal::CaptureStderr();
  // The command falls due as the clock passes 5, with no dialog open.
  hl::AdvanceClock(5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "script:1: no dialog is open; the dialog command is dropped\n");
}

}  // namespace

namespace {

// An outer dialog's command that opens an inner modal dialog: the inner one
// gets its own commands while the outer one's next command waits.
struct Nested {
  std::vector<std::string> seen;
};

// The inner dialog records its commands and ends with 1 on OK.
void InnerProc(DialogHandle d, uint32_t message, int32_t id, void* context) {
  auto& n = *static_cast<Nested*>(context);
  if (message != platform::kDialogCommand) return;
  n.seen.push_back("inner " + std::to_string(id) + " at " + std::to_string(platform::Os().Clock().TickCount()));
  if (id == S_OK) platform::Os().Dialogs().EndDialog(d, 1);
}

void OuterProc(DialogHandle d, uint32_t message, int32_t id, void* context) {
  auto& n = *static_cast<Nested*>(context);
  if (message != platform::kDialogCommand) return;
  n.seen.push_back("outer " + std::to_string(id) + " at " + std::to_string(platform::Os().Clock().TickCount()));
  // The inner dialog runs to its end inside the outer dialog's command handling, so the outer
  // dialog receives nothing until the inner one returns.
  if (id == kKeys) platform::Os().Dialogs().RunModalDialog(Template(), 0, InnerProc, context);
  if (id == S_OK) platform::Os().Dialogs().EndDialog(d, 2);
}

TEST_F(DialogTest, NestedModalDialogsGetTheirOwnCommands) {
  Script("10 dialog click 1009\n"
         "+0 dialog click 1011\n"  // queued for the outer dialog before the inner one opens
         "20 dialog click 1011\n"
         "30 dialog click 1006\n"
         "40 dialog click 1006\n");
  Nested n;
  EXPECT_EQ(Os().Dialogs().RunModalDialog(Template(), 0, OuterProc, &n), 2);
  // The inner dialog takes the clicks due at 20 and 30 and ends at 30. Only then is the outer
  // dialog's 1011, waiting since 10, delivered at tick 30, before OK at 40 ends the outer dialog
  // with 2.
  const std::vector<std::string> expected = {"outer 1009 at 10", "inner 1011 at 20",
                                             "inner 1006 at 30", "outer 1011 at 30",
                                             "outer 1006 at 40"};
  EXPECT_EQ(n.seen, expected);
}

}  // namespace
