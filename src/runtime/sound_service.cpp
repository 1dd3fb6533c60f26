// ISoundService: one platform buffer per sound (22050 Hz, 8-bit unsigned,
// mono); the platform mixes whatever plays.
#include <cstring>

#include "runtime/runtime_pairs.h"

namespace {

// The midpoint of 8-bit unsigned samples, written wherever no samples are given.
constexpr uint8_t kSilence = 0x80;

// Fills one locked piece with length bytes copied from samples, or with silence when samples is
// null; a zero length touches nothing.
void FillPiece(void* piece, uint32_t length, const uint8_t* samples) {
  if (length == 0) return;
  if (samples) {
    std::memcpy(piece, samples, length);
  } else {
    std::memset(piece, kSilence, length);
  }
}

}  // namespace

Status RuntimeSound::CreateSound(const void* samples, uint32_t size, SoundBuffer* out) {
  platform::SoundDevice* device = object_->directSound;
  if (!device) return E_FAIL;
  platform::SoundBufferObject* buffer = nullptr;
  Status status = device->CreateBuffer(size, &buffer);
  if (Failed(status)) return status;
  // The whole new buffer is filled through WriteSound, so null samples give a silent buffer of
  // size bytes.
  status = WriteSound(0, buffer, 0, samples, size);
  // The caller gets its own reference, and the creation reference is dropped below on both paths.
  if (Succeeded(status)) {
    buffer->AddRef();
    *out = buffer;
  }
  buffer->Release();  // a buffer whose fill failed goes here
  return status;
}

Status RuntimeSound::StartSound(uint32_t, SoundBuffer buffer, int32_t loop) {
  if (!buffer) return E_FAIL;
  // Rewinds first, so every start plays from the beginning.
  buffer->SetCurrentPosition(0);
  return buffer->Play(loop ? uint32_t{platform::kPlayLooping} : 0u);
}

Status RuntimeSound::StopSound(uint32_t, SoundBuffer buffer) {
  if (!buffer) return E_FAIL;
  return buffer->Stop();
}

Status RuntimeSound::ReleaseSound(SoundBuffer buffer) {
  if (buffer) buffer->Release();
  return S_OK;
}

Status RuntimeSound::GetSoundPosition(uint32_t, SoundBuffer buffer, uint32_t* play,
                                      uint32_t* write) {
  if (!buffer) return E_FAIL;
  return buffer->GetCurrentPosition(play, write);
}

Status RuntimeSound::WriteSound(uint32_t, SoundBuffer buffer, uint32_t offset,
                                const void* samples, uint32_t size) {
  if (!buffer) return E_FAIL;
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstSize = 0;
  uint32_t secondSize = 0;
  Status status = buffer->Lock(offset, size, &first, &firstSize, &second, &secondSize);
  if (Failed(status)) return status;
  // Never read past the caller's samples, whatever the pieces add up to.
  const uint8_t* bytes = static_cast<const uint8_t*>(samples);
  // Example: size 100 locked as pieces of 60 and 40 gives firstLength 60, rest 40 and secondLength
  // 40; a single 120-byte piece gets only 100 bytes filled.
  uint32_t firstLength = firstSize < size ? firstSize : size;
  uint32_t rest = size - firstLength;
  uint32_t secondLength = secondSize < rest ? secondSize : rest;
  FillPiece(first, firstLength, bytes);
  // The second piece continues the caller's samples right after the first piece's bytes, and is
  // skipped when the lock gives no second piece.
  if (second) FillPiece(second, secondLength, bytes ? bytes + firstLength : nullptr);
  // Unlocks with the sizes the lock reported, not the lengths written.
  return buffer->Unlock(first, firstSize, second, secondSize);
}
