/*
 * Tests ship movement and the gun by driving the headless input through the fixture helpers and
 * calling UpdateShip once per frame. Frame and SetFire press fire on the device that the current
 * control mode reads: mode 2 the keyboard, mode 3 the joystick, any other mode the mouse button.
 * The tests cover one shot per press, keyboard acceleration, mouse settling, the edge clamp,
 * joystick scaling, the overheat lock and its timing, the reset after destruction, automatic
 * switching between devices and the range checks of the setters.
 */
#include "gameplay/player_ship.h"

#include "app/game.h"
#include "gameplay/explosions.h"
#include "gameplay/laser_shots.h"
#include "gameplay/world_fixture.h"
#include "input/input.h"
#include "settings/settings.h"

namespace {

// Ink where "OVERHEATED" is drawn, outside the gauge rows 4 to 6.
int32_t OverheatedInk() { return InkIn(552, 0, 640, 4) + InkIn(552, 7, 640, 9); }

class PlayerShipTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetShip();
    ResetLasers();
    ResetExplosions();
    mouseMark = Point{};
    stickMark = Point{};
  }
  // One ship update with `fire` held (through the device in use).
  void Frame(bool fire) {
    SetFire(fire);
    UpdateShip();
  }
  void SetFire(bool down) {
    switch (GetControlMode()) {
      case 2: SetKey(KeyFire, down); break;
      // 32767 is the joystick's centre, which gives no movement (see the joystick test).
      case 3: SetJoystick(true, 32767, down); break;
      default: SetMouseButton(down); break;
    }
  }
};

// The laser starts 4 to the right of the ship at 312, at the ship row 450. The mouse is placed at
// shipX so that in mouse mode it does not move the ship.
TEST_F(PlayerShipTest, OneShotPerPressOnEveryDevice) {
  for (int32_t mode : {1, 2, 3}) {
    SetControlMode(mode);
    ResetShip();
    ResetLasers();
    SetMousePosition(shipX, 480);
    // Holding fire for six frames gives one shot; another needs a release and then a press.
    for (int i = 0; i < 6; ++i) Frame(true);
    EXPECT_EQ(LasersInFlight(), 1) << "mode " << mode;
    EXPECT_EQ(LaserShots[2].x, 316);
    EXPECT_EQ(LaserShots[2].y, 450);
    Frame(false);
    EXPECT_EQ(LasersInFlight(), 1) << "mode " << mode;
    Frame(true);
    EXPECT_EQ(LasersInFlight(), 2) << "mode " << mode;
    Frame(false);
  }
  SetJoystick(false, 32767, false);
}

// Speed grows by 1 per frame up to 5, and a release stops it at once. With both keys held it goes
// right. Turning to left alone keeps the built-up speed: after +1 and +2 come -3 and -4. After a
// full stop it starts again from -1.
TEST_F(PlayerShipTest, KeyboardAcceleratesToFiveAndStopsAtOnce) {
  SetControlMode(2);
  struct Step {
    bool right, left;
    int32_t dx;
  } steps[] = {
      {true, false, 1},  {true, false, 2},  {true, false, 3}, {true, false, 4},
      {true, false, 5},  {true, false, 5},  {false, false, 0}, {true, true, 1},
      {true, true, 2},   {false, true, -3}, {false, true, -4}, {false, false, 0},
      {false, true, -1},
  };
  int n = 0;
  for (const Step& s : steps) {
    SetKey(KeyRight, s.right);
    SetKey(KeyLeft, s.left);
    int32_t before = shipX;
    UpdateShip();
    EXPECT_EQ(shipX - before, s.dx) << "step " << n++;
  }
  SetKey(KeyLeft, false);
}

// The cases show steps of 5 while the ship is 7 or more away and steps of 1 once it is 3 or less
// away, so 312 reaches 330 by 317, 322, 327, then 328, 329, 330.
TEST_F(PlayerShipTest, MouseSettlesExactlyUnderThePointer) {
  SetControlMode(1);
  struct Case {
    int32_t pointer;
    std::vector<int32_t> path;
  } cases[] = {
      {330, {317, 322, 327, 328, 329, 330, 330}},
      {300, {307, 302, 301, 300, 300}},
      {315, {313, 314, 315, 315}},
      {312, {312}},
  };
  for (const Case& c : cases) {
    ResetShip();
    SetMousePosition(c.pointer, 480);
    std::vector<int32_t> path;
    for (size_t i = 0; i < c.path.size(); ++i) {
      UpdateShip();
      path.push_back(shipX);
    }
    EXPECT_EQ(path, c.path) << "pointer " << c.pointer;
  }
}

// The path stays within 0 to 624. The keyboard from 622 gives 623, then 626 clamped to 624; from 3
// it gives 2, then 0. The mouse is clamped in the same way.
TEST_F(PlayerShipTest, ShipStaysBetweenTheEdges) {
  struct Case {
    int32_t mode, startX, pointer;
    bool right;
    std::vector<int32_t> path;
  } cases[] = {
      {2, 622, 0, true, {623, 624, 624}},
      {2, 3, 0, false, {2, 0, 0}},
      {1, 620, 700, true, {624, 624}},
      {1, 4, -50, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SetControlMode(c.mode);
    ResetShip();
    shipX = c.startX;
    // The key is pressed only in keyboard mode; in mouse mode the pointer alone drives the ship.
    SetKey(c.right ? KeyRight : KeyLeft, c.mode == 2);
    SetMousePosition(c.pointer, 480);
    std::vector<int32_t> path;
    for (size_t i = 0; i < c.path.size(); ++i) {
      UpdateShip();
      path.push_back(shipX);
    }
    EXPECT_EQ(path, c.path) << "mode " << c.mode << " from " << c.startX;
    SetKey(c.right ? KeyRight : KeyLeft, false);
  }
}

TEST_F(PlayerShipTest, JoystickScalesItsDeflectionToFivePixels) {
  SetControlMode(3);
  struct Case {
    uint32_t raw;
    int32_t dx;
  } cases[] = {{0, -5}, {21202, -1}, {32767, 0}, {44332, 1}, {59752, 4}, {65535, 5}};
  for (const Case& c : cases) {
    ResetShip();
    SetJoystick(true, c.raw, false);
    UpdateShip();
    EXPECT_EQ(shipX - 312, c.dx) << "raw " << c.raw;
  }
  SetJoystick(false, 32767, false);
}

// Fires presses on alternate frames, freeing the laser records so that
// only the gun can refuse a shot. Returns the temperature after each press.
std::vector<int32_t> FirePresses(int presses) {
  std::vector<int32_t> temps;
  for (int i = 0; i < presses; ++i) {
    ResetLasers();
    SetKey(KeyFire, true);
    UpdateShip();
    temps.push_back(gunTemperature);
    SetKey(KeyFire, false);
    UpdateShip();
  }
  return temps;
}

// A second cooling step before the ninth press takes 39 down to 38. That shot's 5 then gives 43,
// past 40, and the gun locks.
TEST_F(PlayerShipTest, GunLocksWhenAShotTakesItToForty) {
  SetControlMode(2);
  // A cooling step falls on the eighth frame, between the fourth and fifth
  // shots, so the eighth shot leaves the gun one degree short.
  std::vector<int32_t> temps = FirePresses(8);
  EXPECT_EQ(temps, (std::vector<int32_t>{5, 10, 15, 20, 24, 29, 34, 39}));
  EXPECT_EQ(gunFn, Cooling);

  ResetLasers();
  SetKey(KeyFire, true);
  UpdateShip();
  EXPECT_EQ(gunTemperature, 43);
  EXPECT_EQ(gunFn, Overheated);
  EXPECT_TRUE(shipFlags & kShipGunLocked);
  EXPECT_GT(OverheatedInk(), 0);
  SetKey(KeyFire, false);
}

TEST_F(PlayerShipTest, LockLasts302FramesBlinkingEverySixteenAndLeaves39) {
  SetControlMode(2);
  gunTemperature = 40;
  UpdateShip();  // the lock begins in this frame
  ASSERT_EQ(gunFn, Overheated);

  std::vector<int> toggles;
  int unlockedAt = -1;
  // The flag is read now so that only changes from this starting state count as toggles.
  bool shown = shipFlags & kShipOverheatShown;
  for (int frame = 1; frame <= 310 && unlockedAt < 0; ++frame) {
    ResetLasers();
    // Pressing on every other frame gives a fresh press each time, and each one must fire nothing
    // while the gun is locked.
    SetKey(KeyFire, frame % 2 == 1);  // presses while locked fire nothing
    UpdateShip();
    EXPECT_EQ(LasersInFlight(), 0) << frame;
    if (bool now = shipFlags & kShipOverheatShown; now != shown) {
      toggles.push_back(frame);
      shown = now;
      EXPECT_EQ(OverheatedInk() > 0, now) << "frame " << frame;
    }
    if (!(shipFlags & kShipGunLocked)) unlockedAt = frame;
  }
  EXPECT_EQ(unlockedAt, 302);
  std::vector<int> expected;
  // The expected toggles are frames 16, 32 and so on up to 288.
  for (int f = 16; f < 302; f += 16) expected.push_back(f);
  EXPECT_EQ(toggles, expected);
  EXPECT_EQ(gunTemperature, 39);
  EXPECT_EQ(OverheatedInk(), 0);

  // The very next shot locks it again.
  SetKey(KeyFire, false);
  UpdateShip();
  ResetLasers();
  SetKey(KeyFire, true);
  UpdateShip();
  EXPECT_EQ(LasersInFlight(), 1);
  EXPECT_EQ(gunFn, Overheated);
  SetKey(KeyFire, false);
}

TEST_F(PlayerShipTest, DestroyedShipComesBackWithAColdGun) {
  SetControlMode(2);
  lives = 3;
  gunTemperature = 40;
  shipX = 100;
  UpdateShip();
  ASSERT_EQ(gunFn, Overheated);

  DestroyShip();
  EXPECT_TRUE(shipDestroyed);
  EXPECT_TRUE(playInterrupted);
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(gunTemperature, 0);
  EXPECT_EQ(gunFn, Cooling);
  EXPECT_FALSE(shipFlags & kShipGunLocked);
  EXPECT_EQ(OverheatedInk(), 0);  // no "OVERHEATED"
  // Row 5 lies within the gauge rows 4 to 6, and colour 71 across it marks the gauge as fully
  // cool.
  EXPECT_EQ(BackPixel(552, 5), 71);     // the gauge, all cool
  EXPECT_EQ(BackPixel(631, 5), 71);

  DestroyShip();  // already destroyed: nothing more
  EXPECT_EQ(lives, 2);

  // Of the three explosions only the one above the ship row is drawn.
  UpdateExplosions();
  ASSERT_EQ(ExplosionsInFlight(), 1);
  EXPECT_EQ(ExplosionHead.next->x, 100);
  EXPECT_EQ(ExplosionHead.next->y, 447);

  SetKey(KeyRight, true);
  UpdateShip();  // a destroyed ship does not move
  EXPECT_EQ(shipX, 100);
  SetKey(KeyRight, false);
}

// Mode 0 hands control to whichever device was used last. The frame that switches devices does not
// move the ship, and the fire key switches devices as well.
TEST_F(PlayerShipTest, AutomaticModeFollowsTheDeviceInUse) {
  SetControlMode(0);
  EXPECT_EQ(GetControlMode(), 0);
  SetMousePosition(312, 480);
  UpdateShip();
  EXPECT_EQ(controlFn, MouseControl);

  SetKey('A', true);  // not a bound key
  UpdateShip();
  EXPECT_EQ(controlFn, MouseControl);
  SetKey('A', false);

  SetKey(KeyRight, true);
  UpdateShip();  // the switch itself moves nothing
  EXPECT_EQ(controlFn, KeyboardControl);
  EXPECT_EQ(shipX, 312);
  UpdateShip();
  EXPECT_EQ(shipX, 313);
  SetKey(KeyRight, false);

  // Moving the mouse switches control back to the mouse without moving the ship, and the pointer
  // is moved to sit under it.
  SetMousePosition(100, 300);
  UpdateShip();
  EXPECT_EQ(controlFn, MouseControl);
  EXPECT_EQ(shipX, 313);
  Point p;
  MousePosition(&p);
  EXPECT_EQ(p, (Point{313, 480}));  // the pointer is put under the ship

  SetJoystick(true, 65535, false);
  UpdateShip();
  EXPECT_EQ(controlFn, JoystickControl);
  UpdateShip();
  EXPECT_EQ(shipX, 318);

  SetKey(KeyFire, true);
  UpdateShip();
  EXPECT_EQ(controlFn, KeyboardControl);
  EXPECT_EQ(GetControlMode(), 0);
  SetKey(KeyFire, false);
  SetJoystick(false, 32767, false);
}

// Setting mode 2 first makes each result come from this call and not from the case before.
// Out-of-range modes give 1, the mouse. Models 6 and -1 are ignored, so 5 remains.
TEST_F(PlayerShipTest, ModeAndModelSettersKeepToTheirRanges) {
  struct Case {
    int32_t mode, got;
    ControlFn fn;
  } cases[] = {{0, 0, MouseControl},     {1, 1, MouseControl}, {2, 2, KeyboardControl},
               {3, 3, JoystickControl},  {4, 1, MouseControl}, {15, 1, MouseControl},
               {-1, 1, MouseControl}};
  for (const Case& c : cases) {
    SetControlMode(2);
    SetControlMode(c.mode);
    EXPECT_EQ(GetControlMode(), c.got) << c.mode;
    EXPECT_EQ(controlFn, c.fn) << c.mode;
  }
  SetShipModel(5);
  EXPECT_EQ(GetShipModel(), 5);
  SetShipModel(6);
  SetShipModel(-1);
  EXPECT_EQ(GetShipModel(), 5);
  SetShipModel(0);
}

}  // namespace
