/*
 * Tests the input service on the headless backend. Key events go in through platform::headless and
 * reach the game's queries only after PumpMessages copies them into the keyboard snapshot; the
 * skip chord is the one exception, read live. The tests also cover key names, bound-key detection,
 * joystick scaling and detection, the pump standing still while the application is inactive, the
 * quit flag staying set, and mouse read-back. One test changes the global bindings KeyLeft,
 * KeyRight and KeyFire and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_fixture.h"
#include "input/input.h"
#include "settings/settings.h"

namespace {

class InputTest : public FrontendFixture {
 protected:
  // Key events reach the snapshot through the pump.
  static void Press(int32_t vk, bool down) {
    platform::headless::KeyEvent(vk, down);
    // Every event in these tests gets the same three pumps before anything is checked.
    for (int i = 0; i < 3; ++i) PumpMessages();
  }
};

// With 'A' and Shift both held, index 0 gives 'A', index 1 gives Shift, and the character is 'A'.
// Once both are released, index 1 reads -1 and there is no character (0).
TEST_F(InputTest, ShiftComesFirstInCodeOrderButNotInCharacters) {
  Press('A', true);
  Press(kKeyShift, true);
  EXPECT_EQ(FirstKeyDown(0), 'A');
  EXPECT_EQ(FirstKeyDown(1), kKeyShift);
  EXPECT_EQ(FirstKeyChar(), 'A');
  EXPECT_EQ(ShiftDown(), 1);
  EXPECT_EQ(IsKeyDown('A'), 1);
  Press('A', false);
  Press(kKeyShift, false);
  EXPECT_EQ(FirstKeyDown(1), -1);
  EXPECT_EQ(FirstKeyChar(), 0);
}

TEST_F(InputTest, SnapshotChangesOnlyAtThePump) {
  // The event is queued, but the snapshot still shows Escape up.
  platform::headless::KeyEvent(kKeyEscape, true);
  EXPECT_EQ(EscapeDown(), 0);
  for (int i = 0; i < 3; ++i) PumpMessages();
  EXPECT_EQ(EscapeDown(), 1);
}

TEST_F(InputTest, ArrowKeyHasNoCharacter) {
  Press(kKeyLeft, true);
  EXPECT_EQ(FirstKeyDown(0), kKeyLeft);
  EXPECT_EQ(FirstKeyChar(), 0);
}

TEST_F(InputTest, KeyNames) {
  struct Case {
    int32_t key;
    const char* name;
  } cases[] = {
      {kKeyLeft, "Left Arrow"}, {kKeyDown, "Down Arrow"}, {188, ","},  // the comma key
      {112, "unknown"},                                               // F1
      {'A', "A"},           {'7', "7"},          {kKeySpace, "Space"},
      {kKeyEscape, "Esc"},  {kKeyReturn, "Enter"}, {kKeyBack, "Backspace"},
      {kKeyShift, "Shift"}, {kKeyDelete, "Delete"},
  };
  for (const Case& c : cases) {
    char name[32];
    // Filling the buffer with 'x' first means a name written without its terminator fails the
    // string comparison.
    std::memset(name, 'x', sizeof name);
    KeyName(c.key, name);
    EXPECT_STREQ(name, c.name) << c.key;
  }
}

// Bindings 49 and 50 are the digit keys '1' and '2'. Shift is bound as fire, and held on its own
// it counts as a bound key.
TEST_F(InputTest, BoundKeysCountShift) {
  const int32_t saved[] = {KeyLeft, KeyRight, KeyFire};
  KeyLeft = 49;
  KeyRight = 50;
  KeyFire = kKeyShift;
  Press('2', true);
  EXPECT_EQ(BoundKeyDown(), 1);
  Press('1', true);
  Press(kKeyBack, true);  // lower than both: hides them
  EXPECT_EQ(BoundKeyDown(), 0);
  Press(kKeyBack, false);
  Press('1', false);
  Press('2', false);
  Press(kKeyShift, true);
  EXPECT_EQ(BoundKeyDown(), 1);
  // The bindings are globals shared by all tests, so they are restored by hand. An assertion that
  // fails earlier does not stop this, because EXPECT does not return.
  KeyLeft = saved[0];
  KeyRight = saved[1];
  KeyFire = saved[2];
}

TEST_F(InputTest, SkipChordIsReadLive) {
  // These events are never pumped. SkipChordDown sees them anyway, while the snapshot behind
  // IsKeyDown does not.
  platform::headless::KeyEvent(kKeyShift, true);
  platform::headless::KeyEvent(kKeyControl, true);
  EXPECT_EQ(SkipChordDown(), 0);
  platform::headless::KeyEvent(kKeyPrior, true);
  EXPECT_EQ(SkipChordDown(), 1);  // no pump needed
  EXPECT_EQ(IsKeyDown(kKeyPrior), 0);
}

// The raw value in [min, min+range] is mapped onto -8..8 with the middle at 0. For example, with
// min 1000 and range 2000, raw 1000 gives -8, raw 2000 gives 0 and raw 3000 gives 8.
TEST(JoystickScale, AroundTheMiddleOfTheRange) {
  struct Case {
    int32_t raw, min, range, x;
  } cases[] = {
      {32767, 0, 65535, 0},   {0, 0, 65535, -8},     {65535, 0, 65535, 8},
      {5000, 5000, 0, 0},     {123, 0, 0, 0},         // a zero range reads centred
      {1000, 1000, 2000, -8}, {2000, 1000, 2000, 0}, {3000, 1000, 2000, 8},
      {100, 0, 200, 0},       {0, 0, 200, -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleJoystickX(c.raw, c.min, c.range), c.x)
        << c.raw << " in " << c.min << "+" << c.range;
  }
}

TEST_F(InputTest, JoystickIsIgnoredAfterAFailedReadUntilDetected) {
  int32_t x = 99, y = 99;
  // A detection that finds nothing makes reads return 0,0 and fire return 0 until the next
  // JoystickDetect.
  JoystickDetect();  // nothing plugged
  JoystickRead(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  platform::headless::JoystickPlug(true);
  platform::headless::JoystickX(0);
  platform::headless::JoystickButton(0, true);
  EXPECT_EQ(JoystickFire(), 0);  // not detected yet
  JoystickDetect();
  EXPECT_EQ(JoystickFire(), 1);
  JoystickRead(&x, &y);
  EXPECT_EQ(x, -8);

  // Unplugging sends the service back to ignoring the stick, so plugging it in again has no effect
  // until another detect.
  platform::headless::JoystickPlug(false);
  EXPECT_EQ(JoystickFire(), 0);
  platform::headless::JoystickPlug(true);
  platform::headless::JoystickButton(0, true);
  EXPECT_EQ(JoystickFire(), 0);  // still ignored
  JoystickDetect();
  EXPECT_EQ(JoystickFire(), 1);
}

// In the background the game stands still inside the pump: messages that
// come meanwhile are handled there, and the pump returns only once the
// application is active again, with what was pressed in the meantime.
TEST_F(InputTest, PumpStandsStillWhileTheApplicationIsInactive) {
  Script({{10, "deactivate"},
          {2000, "mouse move 50 50"},
          {3000, "key down A"},
          {5000, "activate"}});
  // The loop records when each PumpMessages call returns. The 100000 cap stops it if the clock
  // never reaches 5000.
  const uint32_t start = platform::headless::Now();
  std::vector<uint32_t> returns;
  while (platform::headless::Now() - start < 5000 && returns.size() < 100000) {
    PumpMessages();
    returns.push_back(platform::headless::Now() - start);
  }
  // A return at 20 or before came before the deactivation took effect, and one at 5000 or after
  // came once the app was active again. Anything in between would mean the pump returned while the
  // app was in the background.
  for (uint32_t t : returns) EXPECT_TRUE(t <= 20 || t >= 5000) << "returned at " << t;
  EXPECT_EQ(QuitRequested, 0);
  // One more pump is needed before the key pressed while inactive shows in the snapshot.
  PumpMessages();
  EXPECT_EQ(IsKeyDown('A'), 1);
}

TEST_F(InputTest, QuitFlagStaysSet) {
  platform::headless::Close();
  // The close request becomes a quit flag within 100 pumps, and pumping further never clears it.
  ASSERT_TRUE(PumpUntil([] { return QuitRequested == 1; }, 100));
  for (int i = 0; i < 5; ++i) {
    PumpMessages();
    EXPECT_EQ(QuitRequested, 1);
  }
}

TEST_F(InputTest, MouseMovedByTheGameReadsBack) {
  // A position set by the game reads back at once, with no pump. The button press does need
  // pumping.
  MoveMouse(312, 480);
  Point p;
  MousePosition(&p);
  EXPECT_EQ(p, (Point{312, 480}));
  MoveMouse(100, 200);
  platform::headless::MouseButton(true);
  EXPECT_TRUE(PumpUntil([] { return MouseButtonDown() == 1; }, 10));
}

}  // namespace
