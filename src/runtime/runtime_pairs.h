// The Runtime's seven interface pairs. Private to src/runtime: each pair's
// own operations live in the file of the service it belongs to.
#pragma once

#include "runtime/runtime.h"

// Identity: the controlling interface that owns the reference count.
class RuntimeIdentity final : public CountingIdentity<Runtime> {
 public:
  using CountingIdentity::CountingIdentity;
  // Answers for all seven pairs; the Runtime's own code reaches its IMalloc this way, through
  // Identity()->QueryInterface, as BuildPalette and the window code do.
  Status QueryInterface(const Guid& iid, void** out) override;
};

class RuntimeRoot final : public ForwardingPair<IRuntime, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  // Makes an object of a class from the Runtime's class table, filled by RegisterClass, and asks
  // it for interfaceId.
  Status CreateInstance(const Guid& classId, const Guid& interfaceId, void** out) override;
};

class RuntimeMalloc final : public ForwardingPair<IMalloc, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  void* Alloc(uint32_t size) override;
  void* Realloc(void* block, uint32_t size) override;
  void Free(void* block) override;
  uint32_t GetSize(void* block) override;
  int32_t DidAlloc(void* block) override;
  void HeapMinimize() override;
};

class RuntimeApplication final : public ForwardingPair<IApplication, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  Status Run() override;
  Status ProcessMessage(uint32_t flags) override;
  Status Quit() override;
  Status Reserved6(uint32_t) override;
  Status Reserved7(uint32_t) override;
};

class RuntimeLoader final : public ForwardingPair<IResourceLoader, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  Status LoadResourceStream(uint32_t typeCode, uint32_t id, uint32_t flags,
                            IStream** out) override;
};

class RuntimeSound final : public ForwardingPair<ISoundService, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  // On success out holds a buffer of size bytes already filled from samples, or with silence when
  // samples is null; on failure out is left untouched.
  Status CreateSound(const void* samples, uint32_t size, SoundBuffer* out) override;
  Status StartSound(uint32_t reserved, SoundBuffer buffer, int32_t loop) override;
  Status StopSound(uint32_t reserved, SoundBuffer buffer) override;
  Status ReleaseSound(SoundBuffer buffer) override;
  Status GetSoundPosition(uint32_t reserved, SoundBuffer buffer, uint32_t* play,
                          uint32_t* write) override;
  Status WriteSound(uint32_t reserved, SoundBuffer buffer, uint32_t offset, const void* samples,
                    uint32_t size) override;
};

class RuntimeVideoModes final : public ForwardingPair<IVideoModes, Runtime> {
 public:
  using ForwardingPair::ForwardingPair;
  // StdWindow::SetStyle calls this pair directly through the Runtime's pairs, without
  // QueryInterface, and holds no reference to it.
  Status SetVideoMode(int32_t width, int32_t height, int32_t bits) override;
  Status RestoreVideoMode() override;
  Status GetScreenSize(int32_t* width, int32_t* height) override;
};

// One allocation, reached through Runtime::pairs, holds all seven pairs by value, so they live and
// die together; each is constructed with the same Runtime pointer, which its operations reach as
// object_.
struct Runtime::Pairs {
  RuntimeIdentity identity;
  RuntimeRoot runtime;
  RuntimeMalloc malloc;
  RuntimeApplication application;
  RuntimeLoader loader;
  RuntimeSound sound;
  RuntimeVideoModes videoModes;

  explicit Pairs(Runtime* r)
      : identity(r),
        runtime(r),
        malloc(r),
        application(r),
        loader(r),
        sound(r),
        videoModes(r) {}
};
