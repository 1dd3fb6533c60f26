/*
 * Keeps a running int32 sum of every voice over a ring of kHistory sample numbers, plus each
 * voice's own int16 share of that ring, so that Mix advances the output while Remix swaps one
 * voice's old share for a fresh one over samples already mixed. Sample number k lives at slot k &
 * kMask, and Clamped turns a slot's sum into unsigned 8-bit output centred on 128.
 */
#include "platform/sdl/pulse/mix_queue.h"

#include <algorithm>

namespace platform::sdl {

namespace {
constexpr size_t kMask = MixQueue::kHistory - 1;
// The mask wraps sample numbers correctly only when kHistory is a power of two.
static_assert((MixQueue::kHistory & kMask) == 0);
}  // namespace

void MixQueue::Add(Voice* voice) {
  // A newcomer has played nothing yet: its share of the history is silence.
  auto share = std::make_unique<int16_t[]>(kHistory);
  std::fill_n(share.get(), kHistory, int16_t{0});
  tracks_.push_back({voice, std::move(share)});
}

void MixQueue::Remove(Voice* voice) {
  // What it already gave stays in the sums: that sound has gone out.
  std::erase_if(tracks_, [voice](const Track& t) { return t.voice == voice; });
}

uint8_t MixQueue::Clamped(uint64_t at) const {
  return static_cast<uint8_t>(std::clamp(128 + sum_[at & kMask], 0, 255));
}

void MixQueue::Mix(uint8_t* out, size_t frames) {
  int16_t part[kChunk];
  while (frames > 0) {
    // Chunks never cross the ring's end.
    size_t at = mixed_ & kMask;
    // With mixed_ at 16380 and 1000 frames asked, the first chunk is 4 samples long, and the next
    // starts again at slot 0.
    size_t n = std::min({frames, kChunk, kHistory - at});
    int32_t* sum = sum_.get() + at;
    std::fill_n(sum, n, 0);
    for (Track& t : tracks_) {
      VoiceShare(t.voice, part, n);
      std::copy_n(part, n, t.share.get() + at);
      for (size_t j = 0; j < n; ++j) sum[j] += part[j];
    }
    for (size_t j = 0; j < n; ++j) out[j] = Clamped(mixed_ + j);
    mixed_ += n;
    out += n;
    frames -= n;
  }
}

size_t MixQueue::Remix(Voice* voice, size_t back, uint8_t* out) {
  auto track = std::find_if(tracks_.begin(), tracks_.end(),
                            [voice](const Track& t) { return t.voice == voice; });
  if (track == tracks_.end()) return 0;
  // Clamping to mixed_ keeps from at sample 0 or later; clamping to kHistory keeps it out of slots
  // the ring has already reused.
  back = static_cast<size_t>(std::min<uint64_t>({back, kHistory, mixed_}));
  int16_t part[kChunk];
  uint64_t from = mixed_ - back;
  for (size_t done = 0; done < back;) {
    size_t at = (from + done) & kMask;
    size_t n = std::min({back - done, kChunk, kHistory - at});
    VoiceShare(voice, part, n);
    int16_t* share = track->share.get() + at;
    int32_t* sum = sum_.get() + at;
    for (size_t j = 0; j < n; ++j) {
      // Swapping the old share for the new one keeps each slot's sum equal to the total of the
      // voices' current shares.
      sum[j] += part[j] - share[j];
      share[j] = part[j];
      out[done + j] = Clamped(from + done + j);
    }
    done += n;
  }
  return back;
}

}  // namespace platform::sdl
