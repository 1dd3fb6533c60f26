// The two-voice music sequencer streaming into a looping buffer.
#pragma once

#include <cstdint>

#include "runtime/interfaces.h"
#include "runtime/object.h"

void StartMusic(int32_t song);
void StopMusic();
void MusicTick();

// Set-up and release, called by the sound module. MusicRelease frees the mix block
// and the note samples; the stream goes with MusicReleaseStream, after the
// effect buffers.
Status MusicSetUp();
void MusicRelease();
void MusicReleaseStream();

// ---------------------------------------------------------------------------
// The sequencer's parts.

constexpr int32_t kSongCount = 3;
constexpr int32_t kTrackCount = 6;           // song k plays tracks 2k and 2k + 1
constexpr uint32_t kStreamLength = 44100;    // two seconds, played looping
constexpr uint32_t kRefillThreshold = 1024;  // a tick never writes fewer samples
constexpr int32_t kNoteSampleLength = 11025;  // half a second
constexpr int32_t kStrikeLength = 2756;       // the first decay of a note sample

// One event: a note number (0 rests) and a duration in 1/64 s.
struct MusicEvent {
  uint8_t note;
  uint8_t duration;
};

// Samples of a duration of d sixty-fourths of a second.
constexpr int32_t EventSamples(int32_t d) { return d * 11025 / 32; }

extern const MusicEvent* const TrackEvents[kTrackCount];
extern const int32_t TrackEventCounts[kTrackCount];

struct MusicTrack {
  const MusicEvent* events = nullptr;
  int32_t count = 0;
  int32_t index = -1;   // current event, -1 before the first
  int32_t sounded = 0;  // samples of the event that carry the note
  int32_t elapsed = 0;  // samples of the event already rendered
  int32_t duration = 0;
  bool resting = false;
};

// One signed block per note a song uses; empty for the rest.
struct NoteCacheEntry {
  int8_t* samples = nullptr;
  int32_t length = 0;
};
using NoteCache = NoteCacheEntry[128];

struct MusicPlayer {
  SoundBuffer stream = nullptr;
  uint32_t cursor = 0;  // stream offset up to which music is written
  MusicTrack tracks[kTrackCount];
  int32_t current = 0;  // the first track of the selected song
  uint8_t* mix = nullptr;
};

extern MusicPlayer Music;
extern NoteCache MusicNotes;

// Points a track at its note list and rewinds it.
void SetUpTrack(MusicTrack* track, int32_t trackIndex);
void ResetTrack(MusicTrack* track);
// The square wave of the note with its two decays, halved to signed samples.
void BuildNoteSample(uint32_t note, int8_t samples[kNoteSampleLength]);
// Adds the track's next n samples onto out, wrapping at 8 bits.
void AddTrackSamples(MusicTrack* track, const NoteCache& cache, uint8_t* out, int32_t n);
