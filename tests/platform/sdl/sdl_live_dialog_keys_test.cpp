// The SDL backend's dialogs and message boxes worked by key events alone,
// in a real window under Xvfb (from sdl_smoke).
#include "platform/sdl/sdl_live_fixture.h"
#include "platform/sdl/sdl_push_key.h"

#include <vector>

namespace platform::live {
namespace {

void TapKey(SDL_Scancode code) {
  PushKey(code, true);
  PushKey(code, false);
}

// Keys that never reach the dialog would leave it open for ever: a close
// request ends it (and the test fails) after a while.
class CloseLater {
 public:
  CloseLater() : id_(SDL_AddTimer(10000, &Close, nullptr)) {}
  ~CloseLater() { SDL_RemoveTimer(id_); }

 private:
  static Uint32 Close(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
  }
  SDL_TimerID id_;
};

DialogTemplate KeysDialog() {
  DialogTemplate t;
  t.caption = "Keys";
  t.width = 200;
  t.height = 100;
  auto add = [&](int32_t id, ControlKind kind, const char* text, int32_t y, uint32_t flags = 0) {
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.x = 10;
    c.y = y;
    c.width = 80;
    c.height = kind == ControlKind::DropDownList ? 40 : 12;
    c.flags = flags;
    t.controls.push_back(c);
  };
  add(1, ControlKind::RadioButton, "One", 5, kControlGroupStart);
  add(2, ControlKind::RadioButton, "Two", 17);
  add(3, ControlKind::CheckBox, "Check", 29);
  add(4, ControlKind::DropDownList, "", 43);
  add(5, ControlKind::PushButton, "Other", 60);
  add(6, ControlKind::PushButton, "OK", 80, kControlDefault);
  return t;
}

struct Seen {
  std::vector<int32_t> commands;
  bool two = false, check = true;
  int32_t tune = -1;
};

void KeysProc(DialogHandle d, uint32_t msg, int32_t id, void* context) {
  auto* seen = static_cast<Seen*>(context);
  if (msg == kDialogInit) {
    Os().Dialogs().SetControlChecked(d, 1, true);
    Os().Dialogs().SetControlChecked(d, 3, true);
    for (const char* item : {"First", "Second", "Third"}) Os().Dialogs().AddListItem(d, 4, item);
    Os().Dialogs().SelectListItem(d, 4, 0);
    return;
  }
  if (msg != kDialogCommand) return;
  seen->commands.push_back(id);
  if (id == 6) {
    seen->two = Os().Dialogs().IsControlChecked(d, 2);
    seen->check = Os().Dialogs().IsControlChecked(d, 3);
    seen->tune = Os().Dialogs().GetListSelection(d, 4);
    Os().Dialogs().EndDialog(d, 6);
  }
}

class SdlLiveDialogKeys : public SdlLiveWindow {};

TEST_F(SdlLiveDialogKeys, KeysAloneWorkTheDialogToItsDefaultButton) {
  // Down checks Two; Tab, Space clears Check; Tab, Space opens the list,
  // Down and Return pick Second; Tab, Return presses the focused Other; Tab
  // past OK round to the radio group, where Return presses the default, OK.
  for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE, SDL_SCANCODE_TAB,
                         SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN,
                         SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN, SDL_SCANCODE_TAB,
                         SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN})
    TapKey(k);
  Seen seen;
  CloseLater guard;
  EXPECT_EQ(Os().Dialogs().RunModalDialog(KeysDialog(), window, &KeysProc, &seen), 6);
  EXPECT_EQ(seen.commands, (std::vector<int32_t>{2, 3, 4, 5, 6}));
  EXPECT_TRUE(seen.two);
  EXPECT_FALSE(seen.check);
  EXPECT_EQ(seen.tune, 1);
}

TEST_F(SdlLiveDialogKeys, MessageBoxesAnswerEnterAndEscape) {
  struct Case {
    uint32_t type;
    SDL_Scancode key;
    int32_t answer;
  };
  const Case cases[] = {
      {kBoxYesNo | kBoxIconQuestion, SDL_SCANCODE_RETURN, kAnswerYes},
      {kBoxYesNo | kBoxDefaultSecond, SDL_SCANCODE_RETURN, kAnswerNo},
      {kBoxYesNo, SDL_SCANCODE_ESCAPE, kAnswerNo},
      {kBoxOk, SDL_SCANCODE_ESCAPE, kAnswerOk},
  };
  CloseLater guard;
  for (const Case& c : cases) {
    TapKey(c.key);
    EXPECT_EQ(Os().Dialogs().MessageBox(window, "Sure?", "", c.type), c.answer) << c.type;
  }
}

}  // namespace
}  // namespace platform::live
