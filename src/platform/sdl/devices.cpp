// Joystick and sound device.
#include "platform/sdl/backend.h"

namespace platform::sdl {

namespace {
constexpr uint8_t kVkEscape = 27;
}  // namespace

// With SDL's joysticks running, joystick 0 is always there: a missing
// device reads as centred with no button down, so that a gamepad plugged in
// at any moment takes over at once. The game would ignore a joystick that
// once failed to answer until its next probe.
bool SdlPlatform::JoystickGetCaps(JoystickCaps* caps) {
  if (!pads_.Started()) return false;
  pads_.Update();
  *caps = JoystickCaps{0, 65535};
  return true;
}

bool SdlPlatform::JoystickGetPosition(JoystickPosition* position) {
  if (!pads_.Started()) return false;
  pads_.Update();
  *position = pads_.Position(options_.port.gamepadDeadzone);
  return true;
}

void SdlPlatform::PollGamepads() {
  if (!pads_.Started()) return;
  pads_.Update();
  bool start = pads_.StartButtonDown() && !deviceInputIgnored_;
  if (start == padEscape_) return;
  padEscape_ = start;
  keys_.DeviceKey(kVkEscape, start);
  if (modalDepth_ == 0) Post(start ? kMsgKeyDown : kMsgKeyUp, kVkEscape, 1);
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

void SdlPlatform::SoundDeviceRemoved(uint32_t device) {
  if (auto audio = audio_.lock()) AudioDeviceRemoved(*audio, device, SDL_GetTicks());
}

void SdlPlatform::ServiceSound() {
  if (auto audio = audio_.lock()) ServiceAudioOutput(*audio, SDL_GetTicks());
}

}  // namespace platform::sdl
