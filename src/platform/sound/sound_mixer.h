// Mixing of the playing sound buffers into the device's 8-bit unsigned mono
// stream: out = 128 + sum of (sample - 128) at each voice's volume, clamped
// to 0..255. Runs on the
// audio thread under the device lock; no allocation, no locking of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Voice {
  const uint8_t* samples = nullptr;
  uint32_t size = 0;
  uint32_t position = 0;  // next sample to play
  bool playing = false;
  bool looping = false;
  int32_t volume = 100;  // 0..100 (the port's volume options); 100 is the sample as it is
};

// Mixes `frames` samples of every playing voice into out and advances their
// positions. A looping voice wraps to its start; any other stops at its end
// with its position back at 0.
void MixVoices(Voice* const* voices, size_t count, uint8_t* out, size_t frames);

// One voice's share of the mix: `frames` samples of (sample - 128) at its
// volume, zero where it is silent, advancing it as MixVoices does. The sum of
// every voice's share, plus 128 and clamped, is MixVoices' output.
void VoiceShare(Voice* voice, int16_t* out, size_t frames);

// Moves the one-shot voices on by `frames` as if they had played unheard
// (while the device was gone); those that end stop. Looping voices keep
// their place: the music resumes where it fell silent.
void SkipOneShots(Voice* const* voices, size_t count, size_t frames);

}  // namespace platform
