// Keyboard snapshot, joystick, mouse glue, message pump and the quit flag.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint8_t KeySnapshot[256];
extern int32_t QuitRequested;

// Back to the state at program start: no key down, no quit asked, no
// joystick found. The main window's init calls it, as its messages feed input.
void ResetInput();

// Virtual-key codes the game names.
enum : int32_t {
  kKeyBack = 8, kKeyTab = 9, kKeyReturn = 13, kKeyShift = 16, kKeyControl = 17, kKeyMenu = 18,
  kKeyEscape = 27, kKeySpace = 32, kKeyPrior = 33, kKeyNext = 34, kKeyLeft = 37, kKeyUp = 38,
  kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46,
};

void PumpMessages();
int32_t IsKeyDown(int32_t virtualKey);
int32_t ShiftDown();
int32_t EscapeDown();
int32_t FirstKeyDown(int32_t includeShift);
uint8_t FirstKeyChar();
int32_t BoundKeyDown();
int32_t SkipChordDown();
void KeyName(int32_t virtualKey, char buffer[32]);

void JoystickDetect();
// The joystick's X as the game reads it: -8 .. +8 around the middle of
// [min, min + range]; 0 for a zero range.
int32_t ScaleJoystickX(int32_t raw, int32_t min, int32_t range);
void JoystickRead(int32_t* x, int32_t* y);
int32_t JoystickFire();

int32_t MouseButtonDown();
void MousePosition(Point* out);
void MoveMouse(int32_t x, int32_t y);
