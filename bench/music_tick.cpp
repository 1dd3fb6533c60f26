// MusicTick for one frame's worth of samples (22050 / 60), beside a bare
// copy of the same number of bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "ratio_report.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

namespace {

// 22050 / 60 is 367.5; integer division drops the half.
constexpr uint32_t kFrameSamples = 22050 / 60;  // 367

// An IMalloc over the C heap, used as a static object, so AddRef and Release are no-ops returning
// 1. Alloc asks for at least one byte, so a zero-size request still gets a real block from malloc.
class HeapMalloc final : public IMalloc {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  void* Alloc(uint32_t size) override { return std::malloc(size ? size : 1); }
  void* Realloc(void* block, uint32_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
  uint32_t GetSize(void*) override { return 0; }
  int32_t DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}
};

// One looping buffer whose play position moves a frame's worth per query,
// as it does when the game ticks once per frame.
class Buffer final : public platform::SoundBufferObject {
 public:
  explicit Buffer(uint32_t size) : data(size, 128) {}
  uint32_t Size() const override { return static_cast<uint32_t>(data.size()); }
  int32_t SetCurrentPosition(uint32_t p) override {
    play = p;
    return 0;
  }
  int32_t Play(uint32_t) override { return 0; }
  int32_t Stop() override { return 0; }
  // Each query moves the play position on by 367 bytes, wrapping at Size(), and reports the same
  // value as both play and write position. With 1000 bytes, successive queries give 367, 734, then
  // 101.
  int32_t GetCurrentPosition(uint32_t* p, uint32_t* w) override {
    play = (play + kFrameSamples) % Size();
    *p = *w = play;
    return 0;
  }
  int32_t Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return -1; }
  int32_t Unlock(void*, uint32_t, void*, uint32_t) override { return -1; }
  std::vector<uint8_t> data;
  uint32_t play = 0;
};

class Sound final : public ISoundService {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Status CreateSound(const void*, uint32_t size, SoundBuffer* out) override {
    *out = new Buffer(size);
    return S_OK;
  }
  Status StartSound(uint32_t, SoundBuffer b, int32_t) override { return b->SetCurrentPosition(0); }
  Status StopSound(uint32_t, SoundBuffer) override { return S_OK; }
  Status ReleaseSound(SoundBuffer b) override {
    if (b) b->Release();
    return S_OK;
  }
  Status GetSoundPosition(uint32_t, SoundBuffer b, uint32_t* p, uint32_t* w) override {
    return b->GetCurrentPosition(p, w);
  }
  // The write wraps at the buffer's end. With a 1000-byte buffer, offset 900 and size 300, the
  // first 100 bytes land at 900..999 and the other 200 at 0..199. Offset must not pass Size(), and
  // size must not exceed it.
  Status WriteSound(uint32_t, SoundBuffer b, uint32_t offset, const void* samples,
                    uint32_t size) override {
    auto* buffer = static_cast<Buffer*>(b);
    const uint32_t first = std::min<uint32_t>(size, buffer->Size() - offset);
    std::memcpy(buffer->data.data() + offset, samples, first);
    std::memcpy(buffer->data.data(), static_cast<const uint8_t*>(samples) + first, size - first);
    return S_OK;
  }
};

HeapMalloc gHeap;
Sound gSound;

void BM_MusicTick(benchmark::State& state) {
  // Both services are installed before MusicSetUp runs, and MusicOn is set before it too.
  gMalloc = &gHeap;
  gSoundService = &gSound;
  MusicOn = 1;
  if (Failed(MusicSetUp())) {
    state.SkipWithError("music set-up failed");
    return;
  }
  // The argument is 0 or 1, one run for each Arg given at registration.
  StartMusic(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    MusicTick();
    benchmark::ClobberMemory();
  }
  MusicRelease();
  MusicReleaseStream();
}
BENCHMARK(BM_MusicTick)->Arg(0)->Arg(1);

void BM_CopyBaseline(benchmark::State& state) {
  // The same byte count as one tick's samples, so the ratio line compares like sizes.
  bench::CopyBytes(state, kFrameSamples);
}
BENCHMARK(BM_CopyBaseline);

}  // namespace

int main(int argc, char** argv) {
  // After the console table, each other benchmark's time is printed as a multiple of
  // BM_CopyBaseline's.
  bench::RatioReporter reporter("BM_CopyBaseline");
  return bench::RunWithRatios(&argc, argv, &reporter);
}
