// The songs and the voice renderer: note lists, decaying note samples and
// the per-track copy-and-add.
#include "audio/music.h"

#include <algorithm>

#include "audio/sound_effects.h"

namespace {

// Song 0, "Funky Zentrova": a bass figure five times per pass of a melody
// that opens with four seconds of rest.
constexpr MusicEvent kFunkyBass[] = {
    {50, 8}, {50, 24}, {50, 8}, {50, 24}, {50, 8}, {50, 24}, {50, 8},
    {50, 24}, {38, 8}, {38, 24}, {38, 8}, {38, 24}, {38, 8}, {38, 24},
};
// Each 128 rest is 128 * 11025 / 32 = 44100 samples, or two seconds.
constexpr MusicEvent kFunkyMelody[] = {
    {0, 128}, {0, 128}, {62, 16}, {67, 16}, {62, 16}, {69, 16}, {62, 16}, {70, 16},
    {62, 16}, {72, 16}, {62, 16}, {70, 16}, {62, 16}, {69, 16}, {62, 16}, {67, 16},
    {74, 16}, {79, 16}, {62, 16}, {69, 16}, {74, 16}, {84, 16}, {62, 16}, {72, 16},
    {74, 16}, {84, 16}, {62, 16}, {69, 16}, {74, 16}, {79, 16}, {82, 16}, {82, 16},
    {81, 16}, {81, 16}, {82, 16}, {82, 16}, {84, 8},  {84, 8},  {84, 8},  {84, 8},
    {96, 8},  {84, 8},  {72, 8},  {60, 8},  {62, 16}, {67, 48}, {62, 16}, {70, 48},
    {62, 16}, {70, 48}, {62, 16}, {67, 48},
};

// Song 1, "Triton Run": two voices of 5.5 s and 6.0 s that drift apart.
constexpr MusicEvent kTritonArpeggio[] = {
    {57, 8}, {62, 8}, {69, 8}, {76, 8}, {84, 8}, {83, 8}, {81, 8}, {79, 8}, {53, 8},
    {60, 8}, {65, 8}, {72, 8}, {81, 8}, {79, 8}, {77, 8}, {76, 8}, {55, 8}, {62, 8},
    {67, 8}, {74, 8}, {83, 8}, {81, 8}, {79, 8}, {77, 8}, {57, 8}, {62, 8}, {69, 8},
    {84, 8}, {84, 8}, {83, 8}, {81, 8}, {79, 8}, {83, 8}, {79, 8}, {81, 8}, {84, 8},
    {84, 8}, {83, 8}, {81, 8}, {83, 8}, {79, 8}, {81, 8}, {83, 8}, {84, 8},
};
constexpr MusicEvent kTritonBass[] = {
    {33, 32}, {33, 16}, {33, 16}, {41, 32}, {41, 16}, {41, 16}, {43, 32}, {43, 16}, {43, 16},
    {33, 32}, {33, 16}, {33, 16}, {35, 32}, {35, 16}, {35, 16}, {43, 32}, {43, 16}, {43, 16},
};

// Song 2, the game-over tune.
constexpr MusicEvent kGameOverTune[] = {
    {76, 8}, {71, 8}, {72, 8}, {69, 8}, {71, 8}, {67, 8}, {69, 8}, {62, 8}, {67, 8}, {62, 8},
};
constexpr MusicEvent kGameOverBass[] = {{50, 40}, {50, 40}};

template <size_t N>
constexpr int32_t Count(const MusicEvent (&)[N]) {
  // TrackEventCounts takes each list's length from this, so the counts follow the arrays.
  return static_cast<int32_t>(N);
}

// Scales the stretch [from, from + length) by (length - i) / length.
void Decay(uint8_t* samples, int32_t from, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    // Scaling works on the offset from kSilence, so the fade goes toward silence. Sample 160
    // (offset 32) over length 4 becomes 32, 24, 16 and 8 above 128.
    int32_t s = samples[from + i] - kSilence;
    samples[from + i] = static_cast<uint8_t>(s * (length - i) / length + kSilence);
  }
}

}  // namespace

// Song k reads entries 2k and 2k + 1, so the order here pairs each song's voices.
const MusicEvent* const TrackEvents[kTrackCount] = {
    kFunkyBass, kFunkyMelody, kTritonArpeggio, kTritonBass, kGameOverTune, kGameOverBass,
};
const int32_t TrackEventCounts[kTrackCount] = {
    Count(kFunkyBass),     Count(kFunkyMelody),  Count(kTritonArpeggio),
    Count(kTritonBass),    Count(kGameOverTune), Count(kGameOverBass),
};

void ResetTrack(MusicTrack* track) {
  // Index -1 with zero durations makes the first AddTrackSamples call advance straight to event 0.
  track->index = -1;
  track->sounded = 0;
  track->elapsed = 0;
  track->duration = 0;
  track->resting = false;
}

void SetUpTrack(MusicTrack* track, int32_t trackIndex) {
  track->events = TrackEvents[trackIndex];
  track->count = TrackEventCounts[trackIndex];
  ResetTrack(track);
}

void BuildNoteSample(uint32_t note, int8_t samples[kNoteSampleLength]) {
  uint8_t wave[kNoteSampleLength];
  RenderNote(wave, kNoteSampleLength, note);
  // A strike that dies within an eighth of a second, then a second one that
  // fades over the rest of the half second.
  Decay(wave, 0, kStrikeLength);
  Decay(wave, kStrikeLength, kNoteSampleLength - kStrikeLength);
  for (int32_t i = 0; i < kNoteSampleLength; ++i) {
    // Halving takes the square's offsets of +32 and -32 down to +16 and -16. Two voices then add
    // to at most 32 either side of silence and stay inside a byte.
    samples[i] = static_cast<int8_t>((wave[i] - kSilence) / 2);
  }
}

void AddTrackSamples(MusicTrack* track, const NoteCache& cache, uint8_t* out, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    // Once the sounded part is used up, the remainder of the event is rested, or the next event
    // starts if the event is over.
    if (track->sounded <= track->elapsed) {
      if (track->duration > track->sounded && track->duration > track->elapsed) {
        track->resting = true;
      } else {
        // After the last event the index wraps to 0, so every track loops.
        track->index = track->index + 1 >= track->count ? 0 : track->index + 1;
        const MusicEvent& e = track->events[track->index];
        // Duration 8 gives 8 * 11025 / 32 = 2756 samples.
        track->duration = EventSamples(e.duration);
        track->elapsed = 0;
        if (e.note == 0) {
          track->resting = true;
          track->sounded = 0;
        } else {
          const int32_t length = cache[e.note].length;
          // A note longer than its event is cut. Duration 16 (5512 samples) plays 5512 of the
          // 11025. Duration 48 (16537) plays all 11025 and rests the rest. A note with no cached
          // block has length 0 and rests for the whole event.
          track->sounded = length < track->duration ? length : track->duration;
          track->resting = false;
        }
      }
    }
    if (track->resting) {
      // A rest adds nothing to out and only advances the position.
      const int32_t k = std::min(track->duration - track->elapsed, n - i);
      track->elapsed += k;
      i += k;
    } else {
      const int32_t k = std::min(track->sounded - track->elapsed, n - i);
      const int8_t* note = cache[track->events[track->index].note].samples + track->elapsed;
      for (int32_t j = 0; j < k; ++j) {
        // The sum wraps modulo 256.
        out[i + j] = static_cast<uint8_t>(out[i + j] + note[j]);
      }
      track->elapsed += k;
      i += k;
    }
  }
}
