// The player's ship and its gun.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/object.h"

Status ShipInit();  // module 6
void ShipShutdown();

void ResetShip();
void UpdateShip();
void DrawShip();
void DrawShipAt(int32_t x, int32_t y);
Point GetShipPosition();
void DestroyShip();
void SetShipModel(int32_t model);  // 0..5; other values are ignored
int32_t GetShipModel();
void SetControlMode(int32_t mode);  // 0 automatic, 1 mouse, 2 keyboard, 3 joystick
int32_t GetControlMode();
void ResetGun();
void HeatGun();
void DrawGunGauge();
void ShowOverheated();
void HideOverheated();
