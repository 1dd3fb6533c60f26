// The virtual sound device: buffers of 22050 Hz 8-bit unsigned mono samples,
// played as the virtual clock advances and mixed into one capture.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/simulated/desktop.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_volume.h"

namespace platform::simulated {

class HSoundBuffer;

// A run of the program keeps none of the mix: it goes to the WAV file as it
// is made, or nowhere, so memory stays flat however long the run. Tests keep
// it to read it back.
struct Desktop::SoundState {
  std::set<HSoundBuffer*> buffers;  // every live buffer, playing or not
  uint64_t mixed = 0;               // samples mixed so far
  bool keep = true;
  std::vector<uint8_t> mix;         // while `keep`: the run so far, less what was taken
};

namespace {
// How far the write cursor runs ahead of the play cursor while playing.
constexpr uint32_t kWriteLead = 441;
constexpr uint32_t kMaxBufferSize = 1u << 24;
}  // namespace

class HSoundBuffer final : public SoundBufferObject {
 public:
  HSoundBuffer(Desktop::SoundState* state, uint32_t size)
      : state_(state), data_(size, 128) {
    voice_.samples = data_.data();
    voice_.size = size;
    state_->buffers.insert(this);
  }
  ~HSoundBuffer() override {
    if (state_) state_->buffers.erase(this);
  }
  void Orphan() { state_ = nullptr; }

  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }
  int32_t SetCurrentPosition(uint32_t position) override {
    if (position >= Size()) return kErrInvalidArg;
    voice_.position = position;
    return S_OK;
  }
  int32_t Play(uint32_t flags) override {
    voice_.playing = true;
    voice_.looping = (flags & kPlayLooping) != 0;
    return S_OK;
  }
  int32_t Stop() override {
    voice_.playing = false;
    return S_OK;
  }
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    const uint32_t p = voice_.position;
    if (play) *play = p;
    if (write) *write = voice_.playing ? (p + kWriteLead) % Size() : p;
    return S_OK;
  }
  int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize, void** second,
               uint32_t* secondSize) override {
    if (offset >= Size() || size == 0 || size > Size() || !first || !firstSize) return kErrInvalidArg;
    uint32_t head = std::min(size, Size() - offset);
    *first = data_.data() + offset;
    *firstSize = head;
    if (second) *second = head < size ? data_.data() : nullptr;
    if (secondSize) *secondSize = size - head;
    if (head < size && (!second || !secondSize)) return kErrInvalidArg;
    return S_OK;
  }
  int32_t Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) override {
    auto inside = [&](void* p, uint32_t n) {
      if (!p) return n == 0;
      auto* b = static_cast<uint8_t*>(p);
      return b >= data_.data() && b + n <= data_.data() + data_.size();
    };
    return inside(first, firstSize) && inside(second, secondSize) ? S_OK : kErrInvalidArg;
  }

  // The buffer as the mixer plays it, at the volume the options give it.
  Voice* Playing(const PortOptions& port) {
    if (!voice_.playing) return nullptr;
    voice_.volume = VoiceVolume(port, voice_.looping);
    return &voice_;
  }

 private:
  Desktop::SoundState* state_;
  std::vector<uint8_t> data_;
  Voice voice_;
};

class HSoundDevice final : public SoundDevice {
 public:
  explicit HSoundDevice(Desktop::SoundState* state) : state_(state) {}
  int32_t SetCooperativeLevel(WindowHandle, uint32_t) override { return S_OK; }
  int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) override {
    *out = nullptr;
    if (size == 0 || size > kMaxBufferSize) return kErrInvalidArg;
    *out = new HSoundBuffer(state_, size);
    return S_OK;
  }

 private:
  Desktop::SoundState* state_;
};

Desktop::SoundState* NewSoundState() { return new Desktop::SoundState(); }

void DeleteSoundState(Desktop::SoundState* state) {
  for (HSoundBuffer* b : state->buffers) b->Orphan();
  delete state;
}

int32_t Desktop::CreateSoundDevice(SoundDevice** out) {
  *out = nullptr;
  if (!soundAvailable_) return kErrNoDevice;
  *out = new HSoundDevice(sound_);
  return S_OK;
}

void Desktop::MixTo(uint64_t time) {
  // Sample s plays at s * 1000 / 22050 ms; everything before `time` is mixed.
  SoundState& st = *sound_;
  const uint64_t end = time * kSampleRate / 1000;
  if (end <= st.mixed) return;
  uint8_t chunk[4096];
  std::vector<Voice*> playing;
  while (st.mixed < end) {
    playing.clear();
    for (HSoundBuffer* b : st.buffers)
      if (Voice* v = b->Playing(options_.port)) playing.push_back(v);
    const uint64_t left = end - st.mixed;
    if (playing.empty()) {
      if (st.keep) st.mix.resize(st.mix.size() + left, 128);
      MixedSilence(left);
      st.mixed = end;
      return;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, sizeof chunk));
    MixVoices(playing.data(), playing.size(), chunk, n);
    if (st.keep) st.mix.insert(st.mix.end(), chunk, chunk + n);
    Mixed(chunk, n);
    st.mixed += n;
  }
}

const std::vector<uint8_t>& Desktop::Mix() const { return sound_->mix; }

void Desktop::TakeNewMix(std::vector<uint8_t>* samples) {
  samples->swap(sound_->mix);
  sound_->mix.clear();
}

void Desktop::KeepMix(bool keep) {
  sound_->keep = keep;
  if (!keep) std::vector<uint8_t>().swap(sound_->mix);
}

}  // namespace platform::simulated
