// A sound service, resource loader and allocator without a runtime, so the
// sound module can be driven sample by sample.
#pragma once

#include <cstring>
#include <vector>

#include "support/display_fixtures.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"

namespace fakes {

class Buffer final : public platform::SoundBufferObject {
 public:
  explicit Buffer(uint32_t size) : data(size, 128) {}
  uint32_t Size() const override { return static_cast<uint32_t>(data.size()); }
  int32_t SetCurrentPosition(uint32_t p) override {
    play = p;
    return 0;
  }
  int32_t Play(uint32_t flags) override {
    playing = true;
    looping = flags != 0;
    return 0;
  }
  int32_t Stop() override {
    playing = false;
    return 0;
  }
  int32_t GetCurrentPosition(uint32_t* p, uint32_t* w) override {
    *p = play;
    *w = play;
    return 0;
  }
  int32_t Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return -1; }
  int32_t Unlock(void*, uint32_t, void*, uint32_t) override { return -1; }

  std::vector<uint8_t> data;
  uint32_t play = 0;
  bool playing = false, looping = false;
};

struct Write {
  Buffer* buffer;
  uint32_t offset, size;
  bool operator==(const Write&) const = default;
};

class SoundService final : public ISoundService {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Status CreateSound(const void* samples, uint32_t size, SoundBuffer* out) override {
    if (failCreates) return E_FAIL;
    auto* b = new Buffer(size);
    if (samples) std::memcpy(b->data.data(), samples, size);
    buffers.push_back(b);
    *out = b;
    return S_OK;
  }
  Status StartSound(uint32_t, SoundBuffer buffer, int32_t loop) override {
    if (!buffer) return E_FAIL;
    starts.push_back(static_cast<Buffer*>(buffer));
    buffer->SetCurrentPosition(0);
    return buffer->Play(loop ? 1 : 0);
  }
  Status StopSound(uint32_t, SoundBuffer buffer) override {
    return buffer ? buffer->Stop() : E_FAIL;
  }
  Status ReleaseSound(SoundBuffer buffer) override {
    if (buffer) buffer->Release();
    if (buffer) ++released;
    return S_OK;
  }
  Status GetSoundPosition(uint32_t, SoundBuffer buffer, uint32_t* play, uint32_t* write) override {
    if (!buffer || failPositions) return E_FAIL;
    return buffer->GetCurrentPosition(play, write);
  }
  Status WriteSound(uint32_t, SoundBuffer buffer, uint32_t offset, const void* samples,
                    uint32_t size) override {
    if (!buffer) return E_FAIL;
    auto* b = static_cast<Buffer*>(buffer);
    writes.push_back({b, offset, size});
    for (uint32_t i = 0; i < size; ++i) {
      b->data[(offset + i) % b->data.size()] =
          samples ? static_cast<const uint8_t*>(samples)[i] : 128;
    }
    return S_OK;
  }

  std::vector<Buffer*> buffers;  // every buffer made, in order
  std::vector<Buffer*> starts;
  std::vector<Write> writes;
  int released = 0;
  bool failCreates = false;
  bool failPositions = false;
};

// Streams over the generated resource table.
class ResourceLoader final : public IResourceLoader {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Status LoadResourceStream(uint32_t typeCode, uint32_t id, uint32_t, IStream** out) override {
    char name[5];
    TypeCodeName(typeCode, name);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (Failed(FindResourceData(name, static_cast<uint16_t>(id), &data, &size))) return E_FAIL;
    *out = fixtures::MakeStream(std::vector<uint8_t>(data, data + size));
    return S_OK;
  }
};

// Puts the fakes in the runtime's globals for the life of a test.
class SoundModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSound_ = gSoundService;
    savedLoader_ = gResourceLoader;
    savedMalloc_ = gMalloc;
    gSoundService = &sound;
    gResourceLoader = &loader;
    gMalloc = &memory;
  }
  void TearDown() override {
    gSoundService = savedSound_;
    gResourceLoader = savedLoader_;
    gMalloc = savedMalloc_;
  }

  SoundService sound;
  ResourceLoader loader;
  fixtures::TestMalloc memory;

 private:
  ISoundService* savedSound_ = nullptr;
  IResourceLoader* savedLoader_ = nullptr;
  IMalloc* savedMalloc_ = nullptr;
};

}  // namespace fakes
