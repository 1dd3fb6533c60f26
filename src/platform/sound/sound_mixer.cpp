#include "platform/sound/sound_mixer.h"

#include <algorithm>

#include "platform/sound/sound_volume.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// With up to this many voices the sum 128 + sum (s - 128) fits 16 bits.
constexpr size_t kMaxShortVoices = 256;

// Sums n samples from each of k runs into out, clamped to 0..255.
void MixRuns(const uint8_t* const* run, size_t k, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Samples are added as they are (zero-extended) and 128 per voice is taken
  // off once at the start: 128 + sum (s - 128) = 128 - 128 k + sum s. The
  // final pack saturates to 0..255, which is the clamp.
  const __m128i start = _mm_set1_epi16(static_cast<int16_t>(128 - 128 * static_cast<int>(k)));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 32 <= n; i += 32) {
    __m128i a = start, b = start, c = start, d = start;
    for (size_t j = 0; j < k; ++j) {
      const auto* p = reinterpret_cast<const __m128i*>(run[j] + i);
      __m128i v = _mm_loadu_si128(p), w = _mm_loadu_si128(p + 1);
      a = _mm_add_epi16(a, _mm_unpacklo_epi8(v, zero));
      b = _mm_add_epi16(b, _mm_unpackhi_epi8(v, zero));
      c = _mm_add_epi16(c, _mm_unpacklo_epi8(w, zero));
      d = _mm_add_epi16(d, _mm_unpackhi_epi8(w, zero));
    }
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_packus_epi16(a, b));
    _mm_storeu_si128(o + 1, _mm_packus_epi16(c, d));
  }
  for (; i + 16 <= n; i += 16) {
    __m128i lo = start, hi = start;
    for (size_t j = 0; j < k; ++j) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run[j] + i));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    int sum = 128;
    for (size_t j = 0; j < k; ++j) sum += run[j][i] - 128;
    out[i] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
  }
}

// The same at each run's volume, for mixes where some voice is turned down.
void MixRunsAtVolume(const uint8_t* const* run, const int32_t* volume, size_t k, uint8_t* out,
                     size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int sum = 128;
    for (size_t j = 0; j < k; ++j) sum += ScaleByVolume(run[j][i] - 128, volume[j]);
    out[i] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
  }
}

// A voice whose data is gone stops; a position past the end starts over.
bool Ready(Voice* v) {
  if (v == nullptr || !v->playing) return false;
  if (v->size == 0 || v->samples == nullptr) {
    v->playing = false;
    v->position = 0;
    return false;
  }
  if (v->position >= v->size) v->position = 0;
  return true;
}

void Advance(Voice* v, size_t n) {
  v->position += static_cast<uint32_t>(n);
  if (v->position == v->size) {
    v->position = 0;
    if (!v->looping) v->playing = false;
  }
}

// Up to 256 voices: the output is cut where any voice reaches its end, and
// each piece is summed straight across the voices.
void MixShort(Voice* const* voices, size_t count, uint8_t* out, size_t frames) {
  Voice* active[kMaxShortVoices];
  const uint8_t* run[kMaxShortVoices];
  int32_t volume[kMaxShortVoices];
  while (frames > 0) {
    size_t k = 0, n = frames;
    bool full = true;
    for (size_t i = 0; i < count; ++i) {
      if (!Ready(voices[i])) continue;
      active[k] = voices[i];
      volume[k] = voices[i]->volume;
      full = full && voices[i]->volume >= kMaxVolume;
      run[k++] = voices[i]->samples + voices[i]->position;
      n = std::min<size_t>(n, voices[i]->size - voices[i]->position);
    }
    if (full) {
      MixRuns(run, k, out, n);
    } else {
      MixRunsAtVolume(run, volume, k, out, n);
    }
    for (size_t j = 0; j < k; ++j) Advance(active[j], n);
    out += n;
    frames -= n;
  }
}

// Any number of voices, one at a time into 32-bit sums.
void MixLong(Voice* const* voices, size_t count, uint8_t* out, size_t frames) {
  constexpr size_t kChunk = 512;
  int32_t acc[kChunk];
  while (frames > 0) {
    size_t n = std::min(frames, kChunk);
    std::fill_n(acc, n, 128);
    for (size_t i = 0; i < count; ++i) {
      Voice* v = voices[i];
      size_t done = 0;
      while (done < n && Ready(v)) {
        size_t take = std::min<size_t>(n - done, v->size - v->position);
        for (size_t j = 0; j < take; ++j)
          acc[done + j] += ScaleByVolume(v->samples[v->position + j] - 128, v->volume);
        done += take;
        Advance(v, take);
      }
    }
    for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(std::clamp(acc[j], 0, 255));
    out += n;
    frames -= n;
  }
}

}  // namespace

void MixVoices(Voice* const* voices, size_t count, uint8_t* out, size_t frames) {
  size_t playing = 0;
  for (size_t i = 0; i < count; ++i) playing += voices[i] != nullptr && voices[i]->playing;
  if (playing <= kMaxShortVoices) {
    MixShort(voices, count, out, frames);
  } else {
    MixLong(voices, count, out, frames);
  }
}

void VoiceShare(Voice* v, int16_t* out, size_t frames) {
  while (frames > 0 && Ready(v)) {
    size_t take = std::min<size_t>(frames, v->size - v->position);
    const uint8_t* in = v->samples + v->position;
    for (size_t j = 0; j < take; ++j)
      out[j] = static_cast<int16_t>(ScaleByVolume(in[j] - 128, v->volume));
    Advance(v, take);
    out += take;
    frames -= take;
  }
  std::fill_n(out, frames, int16_t{0});
}

void SkipOneShots(Voice* const* voices, size_t count, size_t frames) {
  for (size_t i = 0; i < count; ++i) {
    Voice* v = voices[i];
    if (!Ready(v) || v->looping) continue;
    Advance(v, std::min<size_t>(frames, v->size - v->position));
  }
}

}  // namespace platform
