#include "platform/sdl/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/sdl/pulse/mix_queue.h"
#include "platform/sdl/pulse/pulse_stream.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_volume.h"

namespace platform::sdl {

// Samples a second, as every buffer and the device run.
constexpr uint32_t kSampleRate = 22050;

class AudioOutput {
 public:
  explicit AudioOutput(bool server) {
    if (server) pulse_ = std::make_unique<PulseStream>(&queue_);
  }
  ~AudioOutput() { Close(); }

  bool Open(std::string* error) {
    if (pulse_) return pulse_->Connect(CurrentPortOptions().soundBuffer, error);
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_U8;
    want.channels = 1;
    // 256 by default, about 12 ms: a shot is heard within a frame or so of
    // the click. A sound server that cannot go that low grants what it can.
    want.samples = static_cast<Uint16>(CurrentPortOptions().soundBuffer);
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      *error = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // The SDL path when the server cannot be had.
  void UseSdl() { pulse_.reset(); }

  void Close() {
    if (pulse_) {
      pulse_->Disconnect();
      closed_ = true;
    }
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // waits for a running callback
      device_ = 0;
    }
    lost_ = false;
  }

  // SDL numbers devices by slot, so a stale notice may name a device opened
  // since: only one that has really stopped is given up.
  void Removed(uint32_t id, uint32_t now) {
    if (device_ == 0 || id != device_ || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED)
      return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    Lose(now);
  }

  // A lost device is looked for again every kRetryMs (a failed open against
  // a server that is not there costs about half a millisecond); nothing is
  // done while the device plays.
  void Service(uint32_t now) {
    if (pulse_ && !lost_ && !closed_ && pulse_->Failed()) {
      pulse_->Disconnect();
      Lose(now);
    }
    if (!lost_ || static_cast<int32_t>(now - retryAt_) < 0) return;
    retryAt_ = now + kRetryMs;
    // Nothing mixes while the device is gone, so the voices are ours.
    SkipOneShots(voices_.data(), voices_.size(),
                 static_cast<size_t>(now - lostAt_) * kSampleRate / 1000);
    lostAt_ = now;
    std::string error;
    if (Open(&error)) lost_ = false;
  }

  bool Lost() const { return lost_; }
  SoundPath Path() const { return pulse_ ? SoundPath::kServer : SoundPath::kSdl; }

  // The device lock; harmless once the device is closed.
  void Lock() {
    if (pulse_) {
      pulse_->Lock();
    } else if (device_ != 0) {
      SDL_LockAudioDevice(device_);
    }
  }
  void Unlock() {
    if (pulse_) {
      pulse_->Unlock();
    } else if (device_ != 0) {
      SDL_UnlockAudioDevice(device_);
    }
  }

  void Add(Voice* v) {
    Lock();
    voices_.push_back(v);
    if (pulse_) queue_.Add(v);
    Unlock();
  }
  void Remove(Voice* v) {
    Lock();
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
    if (pulse_) queue_.Remove(v);
    Unlock();
  }

  // Under Lock: a voice started, stopped or jumped. Through the server it is
  // heard at once; through SDL at the next callback.
  void Changed(Voice* v) {
    if (pulse_) pulse_->Changed(v);
  }

 private:
  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<AudioOutput*>(user);
    MixVoices(self->voices_.data(), self->voices_.size(), stream, static_cast<size_t>(len));
  }

  void Lose(uint32_t now) {
    lost_ = true;
    lostAt_ = now;
    retryAt_ = now;
  }

  static constexpr uint32_t kRetryMs = 200;

  SDL_AudioDeviceID device_ = 0;
  std::vector<Voice*> voices_;  // under the device lock
  MixQueue queue_;              // the same voices, on the server path only
  std::unique_ptr<PulseStream> pulse_;
  bool closed_ = false;
  bool lost_ = false;
  uint32_t lostAt_ = 0;
  uint32_t retryAt_ = 0;
};

std::shared_ptr<AudioOutput> OpenAudioOutput(std::string* error, SoundPath path) {
  if (path == SoundPath::kAuto) {
    // A driver picked for SDL (the tests' dummy one) is kept.
    const char* driver = SDL_GetCurrentAudioDriver();
    path = driver && std::strcmp(driver, "pulseaudio") == 0 ? SoundPath::kServer : SoundPath::kSdl;
  }
  auto out = std::make_shared<AudioOutput>(path == SoundPath::kServer);
  if (out->Open(error)) return out;
  if (path != SoundPath::kServer) return nullptr;
  out->UseSdl();
  error->clear();
  return out->Open(error) ? out : nullptr;
}

void CloseAudioOutput(AudioOutput& output) {
  output.Close();
}

void AudioDeviceRemoved(AudioOutput& output, uint32_t device, uint32_t nowMs) {
  output.Removed(device, nowMs);
}

void ServiceAudioOutput(AudioOutput& output, uint32_t nowMs) {
  output.Service(nowMs);
}

bool AudioOutputLost(const AudioOutput& output) {
  return output.Lost();
}

SoundPath AudioOutputPath(const AudioOutput& output) {
  return output.Path();
}

namespace {

class SoundBufferImpl final : public SoundBufferObject {
 public:
  SoundBufferImpl(std::shared_ptr<AudioOutput> out, uint32_t size)
      : out_(std::move(out)), data_(size, 128) {
    voice_.samples = data_.data();
    voice_.size = size;
    out_->Add(&voice_);
  }
  ~SoundBufferImpl() override {
    if (locked_) out_->Unlock();
    out_->Remove(&voice_);
  }

  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }

  int32_t SetCurrentPosition(uint32_t position) override {
    if (position >= Size()) return E_FAIL;
    out_->Lock();
    bool jump = voice_.playing && voice_.position != position;
    voice_.position = position;
    if (jump) out_->Changed(&voice_);
    out_->Unlock();
    return S_OK;
  }
  int32_t Play(uint32_t flags) override {
    out_->Lock();
    bool start = !voice_.playing;
    voice_.playing = true;
    voice_.looping = (flags & kPlayLooping) != 0;
    voice_.volume = VoiceVolume(CurrentPortOptions(), voice_.looping);
    if (start) out_->Changed(&voice_);
    out_->Unlock();
    return S_OK;
  }
  int32_t Stop() override {
    out_->Lock();
    bool stop = voice_.playing;
    voice_.playing = false;
    if (stop) out_->Changed(&voice_);
    out_->Unlock();
    return S_OK;
  }
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    out_->Lock();
    uint32_t p = voice_.position;
    out_->Unlock();
    // Everything before the play position has been handed to the device; the
    // position itself is the first byte not yet committed.
    if (play) *play = p;
    if (write) *write = p;
    return S_OK;
  }
  // The device stays locked from Lock to Unlock, so the mixer never reads a
  // half-written region.
  int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize, void** second,
               uint32_t* secondSize) override {
    if (locked_ || offset >= Size() || size > Size() || !first || !firstSize) return E_FAIL;
    uint32_t head = std::min(size, Size() - offset);
    out_->Lock();
    locked_ = true;
    *first = data_.data() + offset;
    *firstSize = head;
    if (second) *second = size > head ? data_.data() : nullptr;
    if (secondSize) *secondSize = size - head;
    return S_OK;
  }
  int32_t Unlock(void*, uint32_t, void*, uint32_t) override {
    if (!locked_) return E_FAIL;
    locked_ = false;
    out_->Unlock();
    return S_OK;
  }

 private:
  std::shared_ptr<AudioOutput> out_;
  std::vector<uint8_t> data_;
  Voice voice_;
  bool locked_ = false;
};

class SoundDeviceImpl final : public SoundDevice {
 public:
  explicit SoundDeviceImpl(std::shared_ptr<AudioOutput> out) : out_(std::move(out)) {}
  int32_t SetCooperativeLevel(WindowHandle, uint32_t) override { return S_OK; }
  int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) override {
    *out = nullptr;
    // A buffer holds at most a minute: anything bigger is a caller's mistake.
    if (size == 0 || size > kSampleRate * 60u) return E_FAIL;
    try {
      *out = new SoundBufferImpl(out_, size);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 private:
  std::shared_ptr<AudioOutput> out_;
};

}  // namespace

SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output) {
  return new SoundDeviceImpl(std::move(output));
}

}  // namespace platform::sdl
