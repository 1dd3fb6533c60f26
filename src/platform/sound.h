// Sound: 22050 Hz, 8-bit unsigned, mono buffers mixed by the backend.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

enum : uint32_t { kPlayLooping = 1 };

class SoundBufferObject : public RefCounted {
 public:
  virtual uint32_t Size() const = 0;
  virtual int32_t SetCurrentPosition(uint32_t position) = 0;
  virtual int32_t Play(uint32_t flags) = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  // One piece, or two when the region runs past the end of the buffer.
  virtual int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize,
                       void** second, uint32_t* secondSize) = 0;
  virtual int32_t Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) = 0;
};

class SoundDevice : public RefCounted {
 public:
  virtual int32_t SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
  virtual int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) = 0;
};

class AudioService {
 public:
  virtual ~AudioService() = default;
  // Failure (no audio) returns a negative status and null: the game runs silent.
  virtual int32_t CreateSoundDevice(SoundDevice** out) = 0;
};

}  // namespace platform
