// Sound output of the SDL backend: one audio device whose callback mixes the
// playing buffers. Buffer state is shared with the callback only under the
// device's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::sdl {

class AudioOutput;

// Opens the default audio device (22050 Hz, 8-bit unsigned mono asked for;
// SDL converts to what the hardware takes). Null with a reason when there is
// none.
std::shared_ptr<AudioOutput> OpenAudioOutput(std::string* error);
// Stops the callback for good (backend shutdown while objects still live).
void CloseAudioOutput(AudioOutput& output);

// SDL's notice that an open device went away (unplugged, or its sound
// server stopped): the device is closed and looked for again by
// ServiceAudioOutput, which costs nothing while the device plays. The
// playing buffers and their places are kept.
void AudioDeviceRemoved(AudioOutput& output, uint32_t device, uint32_t nowMs);
void ServiceAudioOutput(AudioOutput& output, uint32_t nowMs);
bool AudioOutputLost(const AudioOutput& output);

SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output);

}  // namespace platform::sdl
