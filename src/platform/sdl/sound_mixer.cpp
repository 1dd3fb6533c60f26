#include "platform/sdl/sound_mixer.h"

#include <algorithm>

namespace platform::sdl {

namespace {

constexpr size_t kChunk = 512;

// Adds (sample - 128) of n samples to the accumulators.
void Accumulate(int32_t* acc, const uint8_t* samples, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += static_cast<int32_t>(samples[i]) - 128;
}

// Plays up to n samples of one voice into acc, wrapping or stopping at its end.
void PlayVoice(Voice& v, int32_t* acc, size_t n) {
  size_t done = 0;
  while (done < n && v.playing) {
    if (v.size == 0 || v.samples == nullptr) {
      v.playing = false;
      v.position = 0;
      break;
    }
    if (v.position >= v.size) v.position = 0;
    size_t take = std::min<size_t>(n - done, v.size - v.position);
    Accumulate(acc + done, v.samples + v.position, take);
    done += take;
    v.position += static_cast<uint32_t>(take);
    if (v.position == v.size) {
      v.position = 0;
      if (!v.looping) v.playing = false;
    }
  }
}

}  // namespace

void MixVoices(Voice* const* voices, size_t count, uint8_t* out, size_t frames) {
  int32_t acc[kChunk];
  while (frames > 0) {
    size_t n = std::min(frames, kChunk);
    std::fill_n(acc, n, 128);
    for (size_t i = 0; i < count; ++i) {
      if (voices[i] != nullptr && voices[i]->playing) PlayVoice(*voices[i], acc, n);
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::clamp(acc[i], 0, 255));
    out += n;
    frames -= n;
  }
}

}  // namespace platform::sdl
