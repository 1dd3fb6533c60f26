// The headless backend: the simulated desktop (platform/simulated/) with
// the file store, the audio capture of a run (--audio-out) and control for
// tests. A run from the command line ends with its script unless
// --max-frames bounds it; tests start it with Start and drive it with the
// functions below (input, clock, frames, audio, dialog automation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/simulated/desktop.h"

namespace platform::headless {

// The backend of a command-line run (platform::Init with options.headless):
// it plays options.script and streams the mix to options.audioOut when set.
// Null with the reason when the audio capture cannot be written.
std::unique_ptr<Backend> Create(const Options& options, std::string* error);

// Starts the headless backend directly (tests). Resets every piece of
// state: clock 0, no windows, keyboard up, no joystick, 1024 x 768 desktop,
// empty script. The caller loads the script (LoadScript) and writes the
// audio capture (WriteWav); options.script and audioOut are not read.
bool Start(const Options& options, std::string* error);

// Script events, applied as the virtual clock reaches their time.
// Parses the script format of the command line (`T COMMAND ARGS`, `+T`,
// `#` comments). On error returns false and sets `error` to
// "script:LINE: message". Replaces any script loaded before.
bool LoadScript(const std::string& text, std::string* error);
bool ScriptFinished();  // every event of the loaded script has been applied

// Immediate input, as if the event had just happened.
void KeyEvent(int32_t virtualKey, bool down);
void MouseMove(int32_t clientX, int32_t clientY);  // client coordinates of the main window
void MouseButton(bool down);                       // the left button
void MouseButtonEvent(int32_t buttonKey, bool down);  // 1 left, 2 right, 4 middle
void JoystickPlug(bool plugged);
void JoystickX(uint32_t raw);
void JoystickButton(int32_t button, bool down);
void Activate(bool active);
void Close();

// Clock: 64-bit virtual milliseconds (the platform's TickCount is their low
// 32 bits).
uint64_t Now();
void AdvanceClock(uint64_t ms);
int64_t FramesPresented();  // vertical blanks waited so far
bool CloseRequested();      // the backend has asked the program to close

// Dialog automation (acts on the open dialog or message box).
void DialogClick(int32_t id);
void DialogCheck(int32_t id, bool checked);
void DialogSelect(int32_t id, int32_t index);
void AnswerMessageBox(int32_t answer);  // queues the answer for the next message box
int32_t OpenDialogCount();
DialogHandle TopDialog();  // 0 without a dialog
using simulated::MessageBoxRecord;
const std::vector<MessageBoxRecord>& MessageBoxes();  // every box shown so far

// Windows.
WindowHandle MainWindow();    // 0 without a window
WindowHandle ActiveWindow();  // 0 without one
bool AppActive();
Rect ClipRect();           // where the cursor is confined (the screen when free)
int32_t CursorCounter();   // the cursor display counter (shown while >= 0)

// Screen inspection: the 640 x 480 frame as last presented, as frame values
// (palette slots) and as RGB after the palette.
std::vector<uint8_t> FrameValues();
std::vector<uint8_t> FrameRgb();
bool WriteFramePng(const std::string& path, std::string* error);
PaletteEntry SlotColour(int32_t slot);  // what hardware slot s shows now
Rect DesktopRect();                     // the simulated desktop (screen) size
Point FrameOrigin();                    // where the last full frame copy landed on the screen
std::vector<uint8_t> ScreenValues();    // the whole primary surface, ScreenWidth() per row
// Every surface then reports kErrSurfaceLost until it is restored.
void LoseSurfaces();
// Device creation fails (kErrNoDevice) while a device is unavailable.
void SetDevicesAvailable(bool screen, bool sound);

// Sound capture: the mix of every playing buffer so far (22050 Hz, 8-bit).
// Start keeps it for MixedAudio and WriteWav; a command-line run (Create)
// keeps none, and streams it to the file of StreamAudioOut if there is one.
const std::vector<uint8_t>& MixedAudio();
bool WriteWav(const std::string& path, std::string* error);
void KeepMixedAudio(bool keep);  // false also drops what was kept
// From now on every mixed sample goes to a WAV file at `path` as it is made.
// More than maxSamples (by default the WAV format's 4 GiB limit) fails the
// output.
bool StreamAudioOut(const std::string& path, std::string* error,
                    uint64_t maxSamples = 0xFFFFFFFFull - 36 - 1);
// The end of a run: closes the WAV stream and returns false, with one line
// for stderr, when a shot or the WAV could not be written.
bool FinishOutputs(std::string* error);

}  // namespace platform::headless
