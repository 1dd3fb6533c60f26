// Control of the headless backend for tests and the script driver. Only
// tests, main.cpp and the backend itself include this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

// Starts the headless backend directly (tests). Equivalent to Init with
// options.headless set. Resets every piece of state: clock 0, no windows,
// keyboard up, no joystick, 1024 x 768 desktop, empty script.
bool Start(const Options& options, std::string* error);

// Script events, applied as the virtual clock reaches their time.
// Parses the script format of the command line (`T COMMAND ARGS`, `+T`,
// `#` comments). On error returns false and sets `error` to
// "script:LINE: message".
bool LoadScript(const std::string& text, std::string* error);

// Immediate input, as if the event had just happened.
void KeyEvent(int32_t virtualKey, bool down);
void MouseMove(int32_t clientX, int32_t clientY);  // client coordinates of the main window
void MouseButton(bool down);
void JoystickPlug(bool plugged);
void JoystickX(uint32_t raw);
void JoystickButton(int32_t button, bool down);
void Activate(bool active);
void Close();

// Clock.
uint32_t Now();
void AdvanceClock(uint32_t ms);
int64_t FramesPresented();  // vertical blanks waited so far

// Dialog automation (acts on the open dialog or message box).
void DialogClick(int32_t id);
void DialogCheck(int32_t id, bool checked);
void DialogSelect(int32_t id, int32_t index);
void AnswerMessageBox(int32_t answer);  // queues the answer for the next message box
int32_t OpenDialogCount();

// Screen inspection: the 640 x 480 frame as last presented, as frame values
// (palette slots) and as RGB after the palette.
std::vector<uint8_t> FrameValues();
std::vector<uint8_t> FrameRgb();
bool WriteFramePng(const std::string& path, std::string* error);
PaletteEntry SlotColour(int32_t slot);  // what hardware slot s shows now
Rect DesktopRect();                     // the simulated desktop (screen) size

// Sound capture: the mix of every playing buffer so far (22050 Hz, 8-bit).
const std::vector<uint8_t>& MixedAudio();
bool WriteWav(const std::string& path, std::string* error);

}  // namespace platform::headless
