// The mix as handed to the sound server, remembered per voice for the last
// kHistory samples, so that a voice which starts, stops or jumps can be mixed
// again over the part the server has not played yet: a shot is heard at once
// however much sound is queued ahead of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/sound_mixer.h"

namespace platform::sdl {

class MixQueue {
 public:
  static constexpr size_t kHistory = 16384;  // samples (0.74 s); a power of two

  // Voices come and go outside the mixing (they allocate).
  void Add(Voice* voice);
  void Remove(Voice* voice);

  // Mixes the next `frames` samples of every voice into out, as MixVoices.
  void Mix(uint8_t* out, size_t frames);

  // `voice` changed: its share of the last `back` samples mixed (at most
  // kHistory, at most all of them) is taken out and mixed again from its
  // present state, and those samples' new values are put in out. Returns how
  // many that is.
  size_t Remix(Voice* voice, size_t back, uint8_t* out);

  uint64_t Mixed() const { return mixed_; }

 private:
  struct Track {
    Voice* voice;
    std::unique_ptr<int16_t[]> share;  // ring of kHistory, by sample number
  };
  static constexpr size_t kChunk = 512;

  uint8_t Clamped(uint64_t at) const;

  std::vector<Track> tracks_;
  std::unique_ptr<int32_t[]> sum_ = std::make_unique<int32_t[]>(kHistory);
  uint64_t mixed_ = 0;  // samples mixed so far
};

}  // namespace platform::sdl
