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

// How the sound goes out: straight to the sound server where SDL's driver is
// the server's (a cushion queued, shots mixed in at once), else through SDL's
// audio device (one buffer queued, shots from the next callback).
enum class SoundPath { kAuto, kServer, kSdl };

// Opens the sound output (22050 Hz, 8-bit unsigned mono asked for; the
// server or SDL converts to what the hardware takes). kServer falls back to
// SDL's device where the server cannot be reached. Null with a reason when
// there is none.
std::shared_ptr<AudioOutput> OpenAudioOutput(std::string* error, SoundPath path = SoundPath::kAuto);
// Stops the callback for good (backend shutdown while objects still live).
void CloseAudioOutput(AudioOutput& output);

// SDL's notice that an open device went away (unplugged, or its sound
// server stopped): the device is closed and looked for again by
// ServiceAudioOutput, which costs nothing while the device plays. The
// server path notices a lost server in ServiceAudioOutput itself. The
// playing buffers and their places are kept.
void AudioDeviceRemoved(AudioOutput& output, uint32_t device, uint32_t nowMs);
void ServiceAudioOutput(AudioOutput& output, uint32_t nowMs);
bool AudioOutputLost(const AudioOutput& output);
// The way the output took: kServer or kSdl.
SoundPath AudioOutputPath(const AudioOutput& output);

SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output);

}  // namespace platform::sdl
