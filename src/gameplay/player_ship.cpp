/*
 * The ship is driven through two function pointers: controlFn, one of three device readers, and
 * gunFn, which is Cooling or Overheated. Each frame, UpdateShip reads the device, fires on a fresh
 * press unless the gun is locked, moves and clamps x, and then runs the gun state. In automatic
 * mode each reader first polls the other two devices and hands controlFn to one that was used.
 * shipFlags holds the bits they share. DestroyShip ends play, resets the gun and updates the lives
 * and gauge.
 */
#include "gameplay/player_ship.h"

#include <algorithm>

#include "audio/sound_effects.h"
#include "base/game_state.h"
#include "display/screen.h"
#include "display/sprite_wrappers.h"
#include "frontend/text.h"
#include "gameplay/explosions.h"
#include "gameplay/hud.h"
#include "gameplay/laser_shots.h"
#include "input/input.h"
#include "settings/settings.h"

int32_t shipX;
int32_t shipY;
int32_t shipModel = 0;
ControlFn controlFn = MouseControl;
GunFn gunFn = Cooling;
int32_t gunTemperature;
int32_t coolDelay;
int32_t overheatTime;
int32_t blinkDelay;
Point mouseMark;
Point stickMark;
int32_t keySpeed;
uint8_t shipFlags;

namespace {

constexpr int32_t kShipStartX = 312;
constexpr int32_t kShipRow = 450;
constexpr int32_t kShipRightmost = 624;
constexpr int32_t kShipSpriteBase = 41;
constexpr int32_t kModelCount = 6;
constexpr int32_t kLockTemperature = 40;

// Gun display in the heads-up band (frame coordinates).
constexpr int32_t kGaugeLeft = 552;
constexpr int32_t kGaugeRight = 632;
constexpr uint8_t kColourHot = 66;
constexpr uint8_t kColourCool = 71;
constexpr uint8_t kColourWarning = 64;

constexpr ControlFn ControlTable[3] = {MouseControl, KeyboardControl, JoystickControl};

bool AutoDevice() { return shipFlags & kShipAutoDevice; }

// The device checks of automatic mode; each returns whether it switched.
bool MouseCheck() {
  Point p;
  MousePosition(&p);
  // Only a change in x or a button press counts as use; moving the mouse up or down does not take
  // over.
  if (p.x == mouseMark.x && !MouseButtonDown()) {
    mouseMark = p;
    return false;
  }
  controlFn = MouseControl;
  MoveMouse(shipX, 480);  // so that the ship does not jump to the pointer
  return true;
}

bool JoystickCheck() {
  int32_t x = 0, y = 0;
  JoystickRead(&x, &y);
  // The joystick counts as used when its x changes or fire is pressed.
  if (x == stickMark.x && !JoystickFire()) {
    stickMark = Point{x, y};
    return false;
  }
  controlFn = JoystickControl;
  return true;
}

bool KeyboardCheck() {
  if (BoundKeyDown()) {
    controlFn = KeyboardControl;
    return true;
  }
  return false;
}

void FillHud(const Rect& r, uint8_t colour) { gCanvas->FillBox(&r, colour); }

}  // namespace

Status ShipInit() {
  // The model and control mode are the settings module's to reset and load,
  // and it starts before this one: they stay.
  shipFlags &= static_cast<uint8_t>(kShipAutoDevice);
  overheatTime = 0;
  blinkDelay = 0;
  mouseMark = Point{};
  stickMark = Point{};
  ResetShip();
  // On the first lock, the first blink toggle clears this bit and so hides the text Cooling has
  // just shown.
  shipFlags |= kShipOverheatShown;
  return S_OK;
}

void ShipShutdown() {}

void ResetShip() {
  shipX = kShipStartX;
  shipY = kShipRow;
  ResetGun();
  shipFlags &= static_cast<uint8_t>(~kShipFireHeld);
  keySpeed = 0;
}

void UpdateShip() {
  if (shipDestroyed) return;
  // Readers only set these and never clear them, per the ControlFn contract.
  int32_t fire = 0, dx = 0;
  controlFn(&fire, &dx);
  if (fire) {
    // Only a fresh press fires. The held bit is set even while the gun is locked, so after it
    // unlocks the player must release fire and press again.
    if (!(shipFlags & (kShipFireHeld | kShipGunLocked))) FireLaser(shipX + 4, shipY);
    shipFlags |= kShipFireHeld;
  } else {
    shipFlags &= static_cast<uint8_t>(~kShipFireHeld);
  }
  shipX += dx;
  // The clamp is applied only in the direction of travel: at x 622 with dx 5, x becomes 627 and is
  // clamped to 624.
  if (dx > 0 && shipX > kShipRightmost) shipX = kShipRightmost;
  if (dx < 0 && shipX <= 0) shipX = 0;
  gunFn();
}

void DrawShip() {
  if (!shipDestroyed) PutSprite16(shipX, shipY, kShipSpriteBase + shipModel);
}

void DrawShipAt(int32_t x, int32_t y) { PutSprite16(x, y, kShipSpriteBase + shipModel); }

Point GetShipPosition() { return Point{shipX, shipY}; }

void DestroyShip() {
  // This guard makes several hits in one frame cost one life.
  if (shipDestroyed) return;
  --lives;
  playInterrupted = true;
  shipDestroyed = true;
  ResetGun();
  DrawLives();
  HideOverheated();
  DrawGunGauge();
  // Three overlapping blasts cover the ship. The max keeps the left one from starting at a
  // negative x.
  SpawnExplosion(std::max(shipX - 4, 0), shipY, 0, 0);
  SpawnExplosion(shipX + 2, shipY, 0, 0);
  SpawnExplosion(shipX, shipY - 3, 0, 0);
  PlaySoundEffect(SoundExplosion);
}

void SetShipModel(int32_t model) {
  if (model >= 0 && model < kModelCount) shipModel = model;
}

int32_t GetShipModel() { return shipModel; }

void ResetShipChoice() {
  shipModel = 0;
  shipFlags &= static_cast<uint8_t>(~kShipAutoDevice);
  controlFn = MouseControl;
}

void SetControlMode(int32_t mode) {
  if (mode == 0) {
    shipFlags |= kShipAutoDevice;
    controlFn = MouseControl;
    return;
  }
  // A damaged settings record is the only source of other values.
  if (mode < 1 || mode > 3) mode = 1;
  shipFlags &= static_cast<uint8_t>(~kShipAutoDevice);
  // Mode 2 maps to ControlTable[1], the keyboard.
  controlFn = ControlTable[mode - 1];
}

int32_t GetControlMode() {
  if (AutoDevice()) return 0;
  for (int32_t i = 0; i < 3; ++i)
    if (controlFn == ControlTable[i]) return i + 1;
  // This is reached only if controlFn matches no table entry.
  return 1;
}

void ResetGun() {
  gunTemperature = 0;
  coolDelay = 6;
  gunFn = Cooling;
  shipFlags &= static_cast<uint8_t>(~kShipGunLocked);
}

void HeatGun() { gunTemperature += 5; }

// ---------------------------------------------------------------------------
// Devices.

void MouseControl(int32_t* fire, int32_t* dx) {
  // On a switch this frame does not move the ship. The mark is refreshed so that returning to the
  // mouse compares against where it is now.
  if (AutoDevice() && (JoystickCheck() || KeyboardCheck())) {
    MousePosition(&mouseMark);
    return;
  }
  Point p;
  MousePosition(&p);
  if (p.x > shipX) {
    *dx = p.x - shipX <= 5 ? 1 : 5;
  } else if (p.x < shipX) {
    *dx = shipX - p.x <= 5 ? -1 : -5;
  }
  *fire = MouseButtonDown();
}

void KeyboardControl(int32_t* fire, int32_t* dx) {
  if (AutoDevice() && (MouseCheck() || JoystickCheck())) return;
  if (IsKeyDown(KeyRight)) {
    // Holding a direction speeds up 1 pixel per frame up to 5, and letting go drops the speed back
    // to 0.
    keySpeed = std::min(keySpeed + 1, 5);
    *dx = keySpeed;
  } else if (IsKeyDown(KeyLeft)) {
    keySpeed = std::min(keySpeed + 1, 5);
    *dx = -keySpeed;
  } else {
    keySpeed = 0;
  }
  *fire = IsKeyDown(KeyFire);
}

void JoystickControl(int32_t* fire, int32_t* dx) {
  if (AutoDevice() && (MouseCheck() || KeyboardCheck())) {
    JoystickRead(&stickMark.x, &stickMark.y);
    return;
  }
  int32_t jx = 0, jy = 0;
  JoystickRead(&jx, &jy);
  *dx = jx * 5 / 8;
  *fire = JoystickFire();
}

// ---------------------------------------------------------------------------
// Gun.

void Cooling() {
  // Shots add 5 each, so eight quick shots reach 40. The check runs before cooling, so the lock
  // happens on the first Cooling call at or above 40.
  if (gunTemperature >= kLockTemperature) {
    gunFn = Overheated;
    overheatTime = 300;
    shipFlags |= kShipGunLocked;
    blinkDelay = 14;
    ShowOverheated();
    return;
  }
  // The delay runs 6 down to -1 before it acts, so one degree is lost every 8 calls.
  if (coolDelay < 0) {
    if (gunTemperature > 0) --gunTemperature;
    DrawGunGauge();
    coolDelay = 6;
  } else {
    --coolDelay;
  }
}

void Overheated() {
  // blinkDelay 14 makes the text toggle, with a beep on each show, every 16 calls.
  if (blinkDelay < 0) {
    blinkDelay = 14;
    shipFlags ^= kShipOverheatShown;
    if (shipFlags & kShipOverheatShown) {
      PlaySoundEffect(SoundBeep);
      ShowOverheated();
    } else {
      HideOverheated();
    }
  } else {
    --blinkDelay;
  }
  // overheatTime 300 counts down to -1, so the gun unlocks on the 302nd call.
  if (overheatTime < 0) {
    gunFn = Cooling;
    shipFlags &= static_cast<uint8_t>(~kShipGunLocked);
    // The gun unlocks one degree below the lock point, so one more shot (39 + 5 = 44) locks it
    // again on the next Cooling call.
    gunTemperature = kLockTemperature - 1;
    HideOverheated();
  } else {
    --overheatTime;
  }
}

void DrawGunGauge() {
  // Drawn only below the lock temperature; the clamp keeps the boxes ordered.
  int32_t t = std::clamp(gunTemperature, 0, kLockTemperature);
  // Each degree is 2 pixels, so 10 degrees gives a split at 572 and 40 fills the gauge up to 632.
  int32_t split = kGaugeLeft + 2 * t;
  // At 0 degrees the hot box would be empty, so it is skipped.
  if (t > 0) FillHud(Rect{kGaugeLeft, 4, split, 7}, kColourHot);
  FillHud(Rect{split, 4, kGaugeRight, 7}, kColourCool);
  Rect dirty{kGaugeLeft, 4, kGaugeRight, 7};
  // Only the gauge strip is marked for the presenter to refresh.
  gPresenter->AddDirtyRect(&dirty);
}

void ShowOverheated() {
  // The strip from the gauge's left edge to the frame's right edge is blanked before the warning
  // is written.
  FillHud(Rect{kGaugeLeft, 0, 640, 9}, 0);
  PutText("OVERHEATED", kGaugeLeft, 9, kColourWarning, 0);
}

void HideOverheated() { FillHud(Rect{kGaugeLeft, 0, 640, 9}, 0); }
