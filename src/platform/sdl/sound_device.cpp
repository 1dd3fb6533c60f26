#include "platform/sdl/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/pulse/mix_queue.h"
#include "platform/sdl/pulse/pulse_stream.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/voice_buffers.h"

namespace platform::sdl {

// Samples a second, as every buffer and the device run.
constexpr uint32_t kSampleRate = 22050;

class AudioOutput final : public VoiceHost {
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
  void Lock() override {
    if (pulse_) {
      pulse_->Lock();
    } else if (device_ != 0) {
      SDL_LockAudioDevice(device_);
    }
  }
  void Unlock() override {
    if (pulse_) {
      pulse_->Unlock();
    } else if (device_ != 0) {
      SDL_UnlockAudioDevice(device_);
    }
  }

  void Add(Voice* v) override {
    Lock();
    voices_.push_back(v);
    if (pulse_) queue_.Add(v);
    Unlock();
  }
  void Remove(Voice* v) override {
    Lock();
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
    if (pulse_) queue_.Remove(v);
    Unlock();
  }

  // Under Lock: a voice started, stopped or jumped. Through the server it is
  // heard at once; through SDL at the next callback.
  void Changed(Voice* v) override {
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

SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output) {
  return NewVoiceSoundDevice(std::move(output));
}

}  // namespace platform::sdl
