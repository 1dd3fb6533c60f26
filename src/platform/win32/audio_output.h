// Sound out of the Win32 backend: a waveOut stream of 22050 Hz 8-bit mono,
// fed by a thread of its own that mixes the playing buffers into each block
// the device hands back. A few blocks of `sound_buffer` samples are queued:
// an effect started now is mixed into the next block that comes free.
#pragma once

#include <memory>
#include <string>

#include "platform/sound/voice_buffers.h"

namespace platform::win32 {

class AudioOutput;

// Null with the reason where no device can be opened: the game runs silent.
std::shared_ptr<AudioOutput> OpenAudioOutput(std::string* error);
// Stops the stream for good (backend shutdown while buffers still live).
void CloseAudioOutput(AudioOutput& output);
// The device whose buffers the output plays.
SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output);

}  // namespace platform::win32
