// The port's volume options as both backends' mixers apply them. The game's
// only looping buffer is the music stream, so looping voices take the music
// volume and every other voice the effects volume.
#pragma once

#include <cstdint>

#include "platform/port/port_options.h"

namespace platform {

// A sample's distance from silence (sample - 128) at a volume of 0..100;
// at 100 it is the sample itself, so the full mix stays exactly as it was.
inline int32_t ScaleByVolume(int32_t centred, int32_t volume) {
  if (volume >= kMaxVolume) return centred;
  if (volume <= 0) return 0;
  return centred * volume / kMaxVolume;
}

inline int32_t VoiceVolume(const PortOptions& options, bool looping) {
  return looping ? options.musicVolume : options.effectsVolume;
}

}  // namespace platform
