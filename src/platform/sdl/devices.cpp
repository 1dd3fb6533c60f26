// Joystick and sound device.
#include <algorithm>

#include "platform/sdl/backend.h"

namespace platform::sdl {

void SdlPlatform::OpenJoystick() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  SDL_JoystickUpdate();  // also notices devices plugged in or out
  if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  if (!joystick_ && SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
}

bool SdlPlatform::JoystickGetCaps(JoystickCaps* caps) {
  OpenJoystick();
  if (!joystick_) return false;
  caps->xMin = 0;
  caps->xMax = 65535;
  return true;
}

bool SdlPlatform::JoystickGetPosition(JoystickPosition* position) {
  OpenJoystick();
  if (!joystick_) return false;
  auto axis = [this](int i) -> uint32_t {
    if (i >= SDL_JoystickNumAxes(joystick_)) return 32767;
    return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, i) + 32768);
  };
  position->x = axis(0);
  position->y = axis(1);
  position->buttons = 0;
  int n = std::min(SDL_JoystickNumButtons(joystick_), 32);
  for (int b = 0; b < n; ++b) {
    if (SDL_JoystickGetButton(joystick_, b)) position->buttons |= 1u << b;
  }
  return true;
}

int32_t SdlPlatform::CreateSoundDevice(SoundDevice** out) {
  *out = nullptr;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return kErrNoDevice;
  std::shared_ptr<AudioOutput> audio = audio_.lock();
  if (!audio) {
    std::string error;
    audio = OpenAudioOutput(&error);
    if (!audio) return kErrNoDevice;
    audio_ = audio;
  }
  *out = NewSoundDevice(audio);
  return S_OK;
}

}  // namespace platform::sdl
