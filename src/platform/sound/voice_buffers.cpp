/*
 * Backs each sound buffer with its own byte vector and a Voice that the host mixes. The voice is
 * registered on construction and removed on destruction. Each call that reads or changes the voice
 * does so under the host's lock, and reports a start, stop or position jump through Changed. Lock
 * keeps the host's lock held until Unlock, so the mixer waits while the caller writes. The device
 * only checks sizes and creates buffers that share its host.
 */
#include "platform/sound/voice_buffers.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/port/port_options.h"
#include "platform/sound/sound_volume.h"
#include "platform/status.h"

namespace platform {

namespace {

constexpr uint32_t kSampleRate = 22050;

class VoiceBuffer final : public SoundBufferObject {
 public:
  VoiceBuffer(std::shared_ptr<VoiceHost> host, uint32_t size)
      : host_(std::move(host)), data_(size, 128) {
    voice_.samples = data_.data();
    voice_.size = size;
    // Add hands the voice to the mixer, so it comes only after samples and size are set.
    host_->Add(&voice_);
  }
  ~VoiceBuffer() override {
    // A buffer released between Lock and Unlock would otherwise leave the host's lock held.
    if (locked_) host_->Unlock();
    host_->Remove(&voice_);
  }

  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }

  int32_t SetCurrentPosition(uint32_t position) override {
    // Positions run from 0 to Size() - 1; Size() itself is refused, not wrapped to 0.
    if (position >= Size()) return E_FAIL;
    host_->Lock();
    // Only a playing voice whose position really moves counts as a jump; a stopped voice just
    // takes a new starting point.
    bool jump = voice_.playing && voice_.position != position;
    voice_.position = position;
    if (jump) host_->Changed(&voice_);
    host_->Unlock();
    return S_OK;
  }
  int32_t Play(uint32_t flags) override {
    host_->Lock();
    // Play on a voice that is already playing updates only its looping flag and volume, with no
    // Changed call.
    bool start = !voice_.playing;
    voice_.playing = true;
    voice_.looping = (flags & kPlayLooping) != 0;
    // The volume is read from the port options at each Play, so changed options reach a voice the
    // next time it is played.
    voice_.volume = VoiceVolume(CurrentPortOptions(), voice_.looping);
    if (start) host_->Changed(&voice_);
    host_->Unlock();
    return S_OK;
  }
  int32_t Stop() override {
    host_->Lock();
    // The position is kept, so a later Play resumes where Stop left off.
    bool stop = voice_.playing;
    voice_.playing = false;
    if (stop) host_->Changed(&voice_);
    host_->Unlock();
    return S_OK;
  }
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    host_->Lock();
    uint32_t p = voice_.position;
    host_->Unlock();
    // Everything before the play position has been handed to the device; the
    // position itself is the first byte not yet committed.
    if (play) *play = p;
    if (write) *write = p;
    return S_OK;
  }
  // The mixer stays locked from Lock to Unlock, so it never reads a
  // half-written region.
  int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize, void** second,
               uint32_t* secondSize) override {
    // Only one Lock at a time. Size may equal Size(), covering the whole buffer from offset round
    // to just before it.
    if (locked_ || offset >= Size() || size > Size() || !first || !firstSize) return E_FAIL;
    uint32_t head = std::min(size, Size() - offset);
    host_->Lock();
    locked_ = true;
    *first = data_.data() + offset;
    *firstSize = head;
    // For a 1000-byte buffer, offset 900 and size 300: head is 100, and the second piece starts at
    // byte 0 and holds 200 bytes.
    if (second) *second = size > head ? data_.data() : nullptr;
    if (secondSize) *secondSize = size - head;
    return S_OK;
  }
  // The pointers are ignored because the bytes were written in place; this only releases the
  // mixer's lock.
  int32_t Unlock(void*, uint32_t, void*, uint32_t) override {
    if (!locked_) return E_FAIL;
    locked_ = false;
    host_->Unlock();
    return S_OK;
  }

 private:
  std::shared_ptr<VoiceHost> host_;
  std::vector<uint8_t> data_;
  Voice voice_;
  bool locked_ = false;
};

class VoiceSoundDevice final : public SoundDevice {
 public:
  explicit VoiceSoundDevice(std::shared_ptr<VoiceHost> host) : host_(std::move(host)) {}
  int32_t SetCooperativeLevel(WindowHandle, uint32_t) override { return S_OK; }
  // The limit is 22050 * 60 = 1,323,000 bytes.
  int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) override {
    *out = nullptr;
    // A buffer holds at most a minute: anything bigger is a caller's mistake.
    if (size == 0 || size > kSampleRate * 60u) return E_FAIL;
    try {
      *out = new VoiceBuffer(host_, size);
    } catch (const std::bad_alloc&) {
      // The vector's allocation in the constructor is the only source of bad_alloc here.
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 private:
  std::shared_ptr<VoiceHost> host_;
};

}  // namespace

// The caller owns the one reference the device starts with.
SoundDevice* NewVoiceSoundDevice(std::shared_ptr<VoiceHost> host) {
  return new VoiceSoundDevice(std::move(host));
}

}  // namespace platform
