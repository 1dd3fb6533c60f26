// The player's ship and its gun.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/object.h"

// A device reader: sets fire (nonzero when pressed) and dx (pixels to move);
// the caller zeroes both first.
using ControlFn = void (*)(int32_t* fire, int32_t* dx);
using GunFn = void (*)();

// Bits of shipFlags.
enum : uint8_t {
  kShipFireHeld = 1,         // fire was held last frame
  kShipOverheatShown = 2,    // "OVERHEATED" is in its visible phase
  kShipGunLocked = 4,        // overheated
  kShipAutoDevice = 16,      // automatic device detection
};

extern int32_t shipX;           // 0..624
extern int32_t shipY;           // always 450
extern int32_t shipModel;       // 0..5, sprite 41 + model
extern ControlFn controlFn;
extern GunFn gunFn;
extern int32_t gunTemperature;  // +5 per shot, locks at 40
extern int32_t coolDelay;
extern int32_t overheatTime;
extern int32_t blinkDelay;
extern Point mouseMark;
extern Point stickMark;
extern int32_t keySpeed;        // 0..5
extern uint8_t shipFlags;

Status ShipInit();
void ShipShutdown();

void ResetShip();
// The stored choices (model, control mode) as at program start; the settings
// module's init calls it before it applies the record.
void ResetShipChoice();
void UpdateShip();
void DrawShip();
void DrawShipAt(int32_t x, int32_t y);
Point GetShipPosition();
void DestroyShip();
void SetShipModel(int32_t model);  // 0..5; other values are ignored
int32_t GetShipModel();
// 0 automatic, 1 mouse, 2 keyboard, 3 joystick; any other value: mouse.
void SetControlMode(int32_t mode);
int32_t GetControlMode();
void ResetGun();
void HeatGun();
void DrawGunGauge();
void ShowOverheated();
void HideOverheated();

// The three device readers (in table order) and the two gun states.
void MouseControl(int32_t* fire, int32_t* dx);
void KeyboardControl(int32_t* fire, int32_t* dx);
void JoystickControl(int32_t* fire, int32_t* dx);
void Cooling();
void Overheated();
