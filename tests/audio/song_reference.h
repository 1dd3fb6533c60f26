// What a song must sound like: both its tracks rendered from the start over
// the sound module's note cache, the reference the module's output is held to.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/music.h"

// Song `song`, n samples from its start over silence.
inline std::vector<uint8_t> ReferenceSong(int song, int n) {
  MusicTrack a, b;
  SetUpTrack(&a, 2 * song);
  SetUpTrack(&b, 2 * song + 1);
  std::vector<uint8_t> out(n, 128);
  AddTrackSamples(&a, MusicNotes, out.data(), n);
  AddTrackSamples(&b, MusicNotes, out.data(), n);
  return out;
}
