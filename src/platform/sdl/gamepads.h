// Game controllers and plain joysticks as the game's joystick 0, plugged in
// and out at any time. The device in use is the first connected game
// controller (one SDL has a mapping for), or without one the first connected
// plain joystick; when it goes, the next takes over.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace platform::sdl {

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads() { Stop(); }

  // Starts SDL's controllers (or at least its joysticks) and adds the
  // player's mappings from `mappingFile` when it exists; what cannot be read
  // there is one line on `log`. False when SDL has no joystick support.
  bool Start(const std::string& mappingFile, std::FILE* log);
  void Stop();
  bool Started() const { return started_; }

  // Looks for devices plugged in or out and reads the one in use anew.
  void Update();
  bool DeviceOpen() const { return joystick_ != nullptr; }
  bool IsController() const { return controller_ != nullptr; }
  // Centred with no button down while no device is connected.
  JoystickPosition Position(int32_t deadzonePercent) const;
  bool StartButtonDown() const;

 private:
  void Choose();
  void Close();

  bool started_ = false;
  uint32_t subsystem_ = 0;
  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;  // the controller's own, or a plain one
  SDL_JoystickID id_ = -1;
  SDL_JoystickID unopenable_ = -1;  // not tried again while it stays plugged in
};

// Adds the mappings in a gamecontrollerdb.txt text: one per line, `#`
// comments, lines for another platform skipped. Returns how many lines SDL
// refused; the first one's number goes to *firstBad.
int AddControllerMappings(const std::string& text, int* firstBad);

}  // namespace platform::sdl
