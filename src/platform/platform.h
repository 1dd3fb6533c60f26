// The operating-system stand-in. Everything the game once took from its
// desktop OS is one of a few services, each saying one thing: the clock and
// the message queue, windows, the screen, sound, the player's input
// devices, the per-user store, dialogs and message boxes. A backend
// (backend.h) provides them: the SDL one for play, the simulated desktop
// for the headless runs and the page, and a recording or a replay stands in
// front of the ones it journals.
//
// Code above this folder reaches the services through platform::Os() and
// never sees a backend. Status results (platform/status.h): 0 or positive
// is success, negative is failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/port/port_options.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/status.h"
#include "platform/store.h"
#include "platform/types.h"
#include "platform/window_system.h"

namespace platform {

namespace simulated {
struct Script;
}

// The services of the run, one per concern.
struct Platform {
  ClockService* clock = nullptr;
  QueueService* queue = nullptr;
  WindowService* windows = nullptr;
  ScreenService* screen = nullptr;
  AudioService* audio = nullptr;
  InputService* input = nullptr;
  StoreService* store = nullptr;
  DialogService* dialogs = nullptr;

  ClockService& Clock() const { return *clock; }
  QueueService& Queue() const { return *queue; }
  WindowService& Windows() const { return *windows; }
  ScreenService& Screen() const { return *screen; }
  AudioService& Audio() const { return *audio; }
  InputService& Input() const { return *input; }
  StoreService& Store() const { return *store; }
  DialogService& Dialogs() const { return *dialogs; }
};

struct Options {
  bool headless = false;
  std::string scriptPath;   // the event script of a headless run (or a page under test)
  std::string audioOut;     // headless: WAV capture of the mix
  int64_t maxFrames = -1;   // close after this many vertical blanks (-1: no bound)
  std::string recordPath;   // write everything the run reads as input here
  std::string playPath;     // play the run recorded here
  PortOptions port;         // the options file with the command line's overrides
  // The script, read and checked by ReadInputs.
  std::shared_ptr<const simulated::Script> script;
};

// Reads what the run takes in besides the player (the script, a recording
// to play) before anything is written anywhere. False with the reason,
// "FILE:LINE: message" for a damaged file (exit status 2).
bool ReadInputs(Options* options, std::string* error);

// Starts the backend the options choose, with the recorder or the player in
// front of it. False with the reason and the exit status it calls for: 2
// when the recording file cannot be made, 1 when the backend cannot start
// (no video under SDL, an audio capture that cannot be written, ...).
bool Init(const Options& options, std::string* error, int* exitStatus = nullptr);
// Ends the run and the backend. False, with one line, when an output of the
// backend (a shot, the audio capture) could not be written.
bool Shutdown(std::string* error = nullptr);

const Platform& Os();
// The backend's own clock, never a recorded one (the trace's "ms").
uint32_t BackendTickCount();

}  // namespace platform
