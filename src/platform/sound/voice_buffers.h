// Sound buffers over a mixer that runs on a thread of its own (a device's
// callback, an output thread): every change to a voice happens under the
// host's lock, and the host hears of each voice that starts, stops or jumps,
// so that it can mix it in at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound.h"
#include "platform/sound/sound_mixer.h"

namespace platform {

class VoiceHost {
 public:
  virtual ~VoiceHost() = default;
  // The mixer's lock; harmless once the output is closed.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Each takes the lock itself.
  virtual void Add(Voice* voice) = 0;
  virtual void Remove(Voice* voice) = 0;
  // Under the lock: a voice started, stopped or jumped.
  virtual void Changed(Voice* voice) { (void)voice; }
};

// The device whose buffers the host mixes (22050 Hz, 8-bit unsigned, mono;
// a buffer holds at most a minute).
SoundDevice* NewVoiceSoundDevice(std::shared_ptr<VoiceHost> host);

}  // namespace platform
