// The virtual sound device: buffers of 22050 Hz 8-bit unsigned mono samples,
// played as the virtual clock advances and mixed into one capture.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/headless/backend.h"

namespace platform::headless {

class HSoundBuffer;

// Shared by the device and every buffer it creates. taken + mix.size() is the number of samples
// mixed since the start, which lets MixTo keep counting after TakeNewMix hands samples over.
struct HeadlessPlatform::SoundState {
  std::set<HSoundBuffer*> buffers;  // every live buffer, playing or not
  std::vector<uint8_t> mix;         // the whole run so far, less what was taken
  uint64_t taken = 0;               // samples handed over by TakeNewMix
};

namespace {
// How far the write cursor runs ahead of the play cursor while playing.
constexpr uint32_t kWriteLead = 441;
constexpr uint32_t kMaxBufferSize = 1u << 24;
}  // namespace

// New buffers hold 128, the silent midpoint of unsigned 8-bit samples, so an unwritten buffer
// plays silence.
class HSoundBuffer final : public SoundBufferObject {
 public:
  HSoundBuffer(HeadlessPlatform::SoundState* state, uint32_t size)
      : state_(state), data_(size, 128) {
    state_->buffers.insert(this);
  }
  ~HSoundBuffer() override {
    if (state_) state_->buffers.erase(this);
  }
  // Lets a buffer outlive the shared state: after Orphan, the destructor no longer touches the
  // freed set.
  void Orphan() { state_ = nullptr; }

  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }
  int32_t SetCurrentPosition(uint32_t position) override {
    if (position >= Size()) return kErrInvalidArg;
    position_ = position;
    return kOk;
  }
  int32_t Play(uint32_t flags) override {
    playing_ = true;
    // Play sets looping from the flags each time and does not rewind. Playback resumes from the
    // current position.
    looping_ = (flags & kPlayLooping) != 0;
    return kOk;
  }
  int32_t Stop() override {
    playing_ = false;
    return kOk;
  }
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (play) *play = position_;
    // The write cursor wraps around the buffer: with a size of 1000 and a position of 800, it is
    // (800 + 441) % 1000 = 241.
    if (write) *write = playing_ ? (position_ + kWriteLead) % Size() : position_;
    return kOk;
  }
  // Gives up to two regions, because a lock may wrap past the end. For example, with a size of
  // 1000, offset 900 and size 300 give 100 bytes at 900 and 200 bytes at the start. Since the size
  // can be at most Size(), there is never more than one wrap.
  int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize, void** second,
               uint32_t* secondSize) override {
    if (offset >= Size() || size == 0 || size > Size() || !first || !firstSize) return kErrInvalidArg;
    uint32_t head = std::min(size, Size() - offset);
    *first = data_.data() + offset;
    *firstSize = head;
    if (second) *second = head < size ? data_.data() : nullptr;
    if (secondSize) *secondSize = size - head;
    // A wrapping lock needs both second outputs; without them it fails, though first is already
    // set.
    if (head < size && (!second || !secondSize)) return kErrInvalidArg;
    return kOk;
  }
  // Unlock only checks that each region lies inside this buffer's data. A null pointer is accepted
  // only with a size of 0.
  int32_t Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) override {
    auto inside = [&](void* p, uint32_t n) {
      if (!p) return n == 0;
      auto* b = static_cast<uint8_t*>(p);
      return b >= data_.data() && b + n <= data_.data() + data_.size();
    };
    return inside(first, firstSize) && inside(second, secondSize) ? kOk : kErrInvalidArg;
  }

  // Adds this buffer's next sample to the sum and advances it.
  int32_t NextSample() {
    // Centres the sample on zero: 128 gives 0, 0 gives -128, and 255 gives 127.
    int32_t v = static_cast<int32_t>(data_[position_]) - 128;
    if (++position_ >= Size()) {
      position_ = 0;
      // At the end a non-looping buffer stops with its position back at 0, while a looping one
      // carries on from the start.
      if (!looping_) playing_ = false;
    }
    return v;
  }
  bool Playing() const { return playing_; }

 private:
  HeadlessPlatform::SoundState* state_;
  std::vector<uint8_t> data_;
  uint32_t position_ = 0;
  bool playing_ = false;
  bool looping_ = false;
};

class HSoundDevice final : public SoundDevice {
 public:
  explicit HSoundDevice(HeadlessPlatform::SoundState* state) : state_(state) {}
  int32_t SetCooperativeLevel(WindowHandle, uint32_t) override { return kOk; }
  int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) override {
    *out = nullptr;
    if (size == 0 || size > kMaxBufferSize) return kErrInvalidArg;
    *out = new HSoundBuffer(state_, size);
    return kOk;
  }

 private:
  HeadlessPlatform::SoundState* state_;
};

HeadlessPlatform::SoundState* NewSoundState() { return new HeadlessPlatform::SoundState(); }

// Buffers are orphaned first, so any buffer still alive never erases itself from the deleted set.
void DeleteSoundState(HeadlessPlatform::SoundState* state) {
  for (HSoundBuffer* b : state->buffers) b->Orphan();
  delete state;
}

int32_t HeadlessPlatform::CreateSoundDevice(SoundDevice** out) {
  *out = nullptr;
  // Fails with kErrNoDevice while sound is marked unavailable (SetDevicesAvailable).
  if (!soundAvailable_) return kErrNoDevice;
  *out = new HSoundDevice(sound_);
  return kOk;
}

// For example, time 1000 gives end 22050 and time 1 gives 22, because 22.05 is floored. If the mix
// already reaches end, counting what was taken, nothing happens.
void HeadlessPlatform::MixTo(uint32_t time) {
  // Sample s plays at s * 1000 / 22050 ms; everything before `time` is mixed.
  uint64_t end = static_cast<uint64_t>(time) * kSampleRate / 1000;
  std::vector<uint8_t>& mix = sound_->mix;
  if (end <= sound_->taken + mix.size()) return;
  std::vector<HSoundBuffer*> playing;
  end -= sound_->taken;
  while (mix.size() < end) {
    playing.clear();
    // The playing set is rebuilt for every sample, because a non-looping buffer may stop partway.
    for (HSoundBuffer* b : sound_->buffers)
      if (b->Playing()) playing.push_back(b);
    if (playing.empty()) {
      // Once nothing plays, the rest up to end is filled with silence in one step.
      mix.resize(end, 128);
      break;
    }
    // The centred samples are summed around 128 and clamped. For example, two buffers at 255 give
    // 128 + 127 + 127 = 382, which becomes 255.
    int32_t sum = 128;
    for (HSoundBuffer* b : playing) sum += b->NextSample();
    mix.push_back(static_cast<uint8_t>(std::clamp(sum, 0, 255)));
  }
}

const std::vector<uint8_t>& HeadlessPlatform::Mix() const { return sound_->mix; }

// The swap hands the mix over without copying. Advancing taken keeps the sample count since the
// start intact for MixTo.
void HeadlessPlatform::TakeNewMix(std::vector<uint8_t>* samples) {
  samples->swap(sound_->mix);
  sound_->taken += samples->size();
  sound_->mix.clear();
}

// Writes only the mix still held, not samples already handed over by TakeNewMix.
bool HeadlessPlatform::WriteWav(const std::string& path, std::string* error) {
  const std::vector<uint8_t>& samples = sound_->mix;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  auto u32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto u16 = [](uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  uint32_t dataSize = static_cast<uint32_t>(samples.size());
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size covers the pad byte: 3 samples give 36 + 3 + 1 = 40, with a data size of 3.
  u32(h + 4, 36 + dataSize + (dataSize & 1));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  u32(h + 16, 16);
  u16(h + 20, 1);  // PCM
  u16(h + 22, 1);  // mono
  u32(h + 24, kSampleRate);
  u32(h + 28, kSampleRate);  // bytes per second
  u16(h + 32, 1);            // block alignment
  u16(h + 34, 8);            // bits per sample
  std::memcpy(h + 36, "data", 4);
  u32(h + 40, dataSize);
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h &&
            (samples.empty() ||  // an empty mix has no data pointer to hand over
             std::fwrite(samples.data(), 1, samples.size(), f) == samples.size());
  if (dataSize & 1) ok = ok && std::fputc(0, f) != EOF;  // chunks are padded to even sizes
  // fclose runs even after a failed write, so the file is always closed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace platform::headless
