// Keyboard state and messages, key mapping, mouse, cursor and joystick.
#include "platform/headless/headless_fixture.h"

namespace hl = platform::headless;
using namespace testing_headless;
using platform::Message;

namespace {

// Fixture with helpers that read the keyboard state array and pick key messages out of the
// fixture's Log.
class InputTest : public HeadlessTest {
 protected:
  // A key is down when bit 0x80 of its byte is set. vk indexes the 256-byte array directly, so it
  // must be below 256.
  bool Down(int vk) {
    uint8_t state[256];
    Os().Input().GetKeyboardState(state);
    return state[vk] & 0x80;
  }
  // Keeps, in log order, the (message, wParam) pairs of messages numbered from kMsgKeyDown through
  // kMsgSysKeyUp. This relies on the order of those constants.
  std::vector<std::pair<uint32_t, uintptr_t>> Keys() {
    std::vector<std::pair<uint32_t, uintptr_t>> out;
    for (const auto& r : Log())
      if (r.message >= platform::kMsgKeyDown && r.message <= platform::kMsgSysKeyUp)
        out.push_back({r.message, r.wParam});
    return out;
  }
};

// Letters and digits map to themselves, and the punctuation codes map to unshifted US characters.
// Numeric pad codes 96 and 105 give '0' and '9', and 8, 9, 13 and 27 map to themselves. Function,
// modifier and arrow keys, 0, 255 and the out-of-range 1000 all give 0.
TEST_F(InputTest, KeyToCharFollowsTheUsLayoutUnshifted) {
  struct Case {
    uint32_t vk;
    uint32_t ch;
  };
  const Case cases[] = {
      {'A', 'A'}, {'Z', 'Z'}, {'0', '0'}, {'9', '9'}, {188, ','}, {189, '-'}, {190, '.'},
      {191, '/'}, {186, ';'}, {187, '='}, {192, '`'}, {219, '['}, {220, '\\'}, {221, ']'},
      {222, '\''}, {32, ' '}, {8, 8}, {9, 9}, {13, 13}, {27, 27}, {96, '0'}, {105, '9'},
      {112, 0},  // F1
      {16, 0},   {37, 0}, {46, 0}, {0, 0}, {255, 0}, {1000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Os().Input().KeyToChar(c.vk), c.ch) << "vk " << c.vk;
}

TEST_F(InputTest, KeyStateAndMessagesFollowTheScript) {
  platform::WindowHandle w = FramedWindow(0, 0, 100, 100);
  // "+0" puts A at time 10 together with SHIFT. "key up 16" names SHIFT by number, so SHIFT is
  // released at 20.
  Script("10 key down SHIFT\n+0 key down A\n+5 key up A\n+5 key up 16\n");
  hl::AdvanceClock(10);
  EXPECT_TRUE(Down(16));
  EXPECT_TRUE(Down('A'));
  // AsyncKeyDown agrees with the state array.
  EXPECT_TRUE(Os().Input().AsyncKeyDown('A'));
  hl::AdvanceClock(5);
  EXPECT_FALSE(Down('A'));
  EXPECT_TRUE(Down(16));
  hl::AdvanceClock(5);
  EXPECT_FALSE(Down(16));
  DrainQueue();
  const std::vector<std::pair<uint32_t, uintptr_t>> expected = {
      {platform::kMsgKeyDown, 16}, {platform::kMsgKeyDown, 'A'}, {platform::kMsgKeyUp, 'A'},
      {platform::kMsgKeyUp, 16}};
  EXPECT_EQ(Keys(), expected);
  // Every logged message went to the one window.
  for (const auto& r : Log()) EXPECT_EQ(r.window, w);
}

// Each side code from 160 to 165 sets both itself and its common code: 16, 17 or 18. Releasing it
// clears the common code when no other side is held.
TEST_F(InputTest, EitherSideOfAModifierSetsItsCommonCode) {
  for (auto [side, common] : {std::pair{160, 16}, {161, 16}, {162, 17}, {163, 17}, {164, 18}, {165, 18}}) {
    hl::KeyEvent(side, true);
    EXPECT_TRUE(Down(common)) << side;
    EXPECT_TRUE(Down(side)) << side;
    hl::KeyEvent(side, false);
    EXPECT_FALSE(Down(common)) << side;
  }
  // With both sides of 16 down, releasing one keeps 16 down.
  hl::KeyEvent(160, true);
  hl::KeyEvent(161, true);
  hl::KeyEvent(160, false);
  EXPECT_TRUE(Down(16));  // the right Shift still holds it
}

TEST_F(InputTest, AltEnterArrivesAsSystemKeys) {
  FramedWindow(0, 0, 100, 100);
  // While MENU (18) is down, RETURN presses and the MENU release arrive as system-key messages.
  // After MENU is up, RETURN at time 4 is an ordinary key down, and AdvanceClock(4) reaches that
  // event.
  Script("0 key down MENU\n1 key down RETURN\n2 key up RETURN\n3 key up MENU\n4 key down RETURN\n");
  hl::AdvanceClock(4);
  DrainQueue();
  const std::vector<std::pair<uint32_t, uintptr_t>> expected = {
      {platform::kMsgSysKeyDown, 18}, {platform::kMsgSysKeyDown, 13}, {platform::kMsgSysKeyUp, 13},
      {platform::kMsgSysKeyUp, 18},   {platform::kMsgKeyDown, 13}};
  EXPECT_EQ(Keys(), expected);
}

TEST_F(InputTest, MouseMessagesUseClientCoordinatesAndButtonsAreKeys) {
  platform::WindowHandle w = FramedWindow(100, 50, 640, 480);
  Script("0 mouse move 330 250\n1 mouse down\n2 mouse down middle\n3 mouse up\n4 mouse move 700 10\n");
  hl::AdvanceClock(2);
  EXPECT_TRUE(Down(1));
  // Left button down at 1 and middle down at 2 show as key codes 1 and 4. The screen position
  // 430,300 from client 330,250 puts the client origin at 100,50.
  EXPECT_TRUE(Down(4));
  Point p;
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{430, 300}));
  hl::AdvanceClock(2);
  EXPECT_FALSE(Down(1));
  DrainQueue();
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> got;
  // Only messages numbered from kMsgMouseMove through kMsgLButtonUp are collected, so nothing from
  // the middle button is compared.
  for (const auto& r : Log())
    if (r.message >= platform::kMsgMouseMove && r.message <= platform::kMsgLButtonUp) {
      EXPECT_EQ(r.window, w);
      // lParam holds the client x in its low word and the client y in its high word.
      got.push_back({r.message, platform::LowWord(r.lParam), platform::HighWord(r.lParam)});
    }
  // The move to client x 700 is outside the client area: no message.
  const std::vector<std::tuple<uint32_t, int32_t, int32_t>> expected = {
      {platform::kMsgMouseMove, 330, 250},
      {platform::kMsgLButtonDown, 330, 250},
      {platform::kMsgLButtonUp, 330, 250}};
  EXPECT_EQ(got, expected);
}

// The clip rectangle's right and bottom are exclusive, so SetCursorPos(0, 1000) clamps to 100,529.
// Client 700,-20 is screen 800,30, which clamps to 739,50.
TEST_F(InputTest, CursorConfinementClampsEveryMove) {
  FramedWindow(100, 50, 640, 480);
  Rect clip{100, 50, 740, 530};
  ASSERT_TRUE(Os().Input().ClipCursor(&clip));
  Point p;
  Os().Input().GetCursorPos(&p);  // started at the screen's centre, inside
  EXPECT_EQ(p, (Point{512, 384}));
  Os().Input().SetCursorPos(0, 1000);
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{100, 529}));
  hl::MouseMove(700, -20);  // client coordinates
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{739, 50}));
  // A null rectangle removes the confinement, but the 1024x768 screen still clamps 2000,-5 to
  // 1023,0.
  Os().Input().ClipCursor(nullptr);
  Os().Input().SetCursorPos(2000, -5);
  Os().Input().GetCursorPos(&p);
  EXPECT_EQ(p, (Point{1023, 0}));  // the screen still bounds it
  // ShowCursor returns a count that goes to -1 on hiding from the start and back to 0 on showing
  // again.
  EXPECT_EQ(Os().Input().ShowCursor(false), -1);
  EXPECT_EQ(Os().Input().ShowCursor(true), 0);
}

// Before the plug, caps and position both fail. By time 2, x is 0 and buttons 0 and 3 are down,
// giving mask 0b1001. By 4, button 0 is up (0b1000) and x is 65535. At 5 the unplug makes position
// fail again.
TEST_F(InputTest, JoystickIsSeenOnlyWhilePlugged) {
  platform::JoystickCaps caps;
  platform::JoystickPosition pos;
  EXPECT_FALSE(Os().Input().JoystickGetCaps(&caps));
  EXPECT_FALSE(Os().Input().JoystickGetPosition(&pos));
  Script("0 joy plug\n1 joy x 0\n2 joy button 0 down\n+0 joy button 3 down\n3 joy button 0 up\n"
         "4 joy x 65535\n5 joy unplug\n");
  hl::AdvanceClock(2);
  ASSERT_TRUE(Os().Input().JoystickGetCaps(&caps));
  EXPECT_EQ(caps.xMin, 0u);
  EXPECT_EQ(caps.xMax, 65535u);
  ASSERT_TRUE(Os().Input().JoystickGetPosition(&pos));
  EXPECT_EQ(pos.x, 0u);
  EXPECT_EQ(pos.buttons, 0b1001u);
  hl::AdvanceClock(2);
  ASSERT_TRUE(Os().Input().JoystickGetPosition(&pos));
  EXPECT_EQ(pos.x, 65535u);
  EXPECT_EQ(pos.buttons, 0b1000u);
  hl::AdvanceClock(1);
  EXPECT_FALSE(Os().Input().JoystickGetPosition(&pos));
}

}  // namespace
