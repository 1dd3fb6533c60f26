// The memory stream handed out by the resource loader: one block owned by
// the stream, freed with its last reference.
#include <cstring>
#include <new>

#include "runtime/resources.h"

namespace {

class MemoryStream final : public IStream {
 public:
  // The block is exactly full at the start: capacity equals size, and the position is 0.
  MemoryStream(uint8_t* block, size_t size) : block_(block), size_(size), capacity_(size) {}

  Status QueryInterface(const Guid& iid, void** out) override {
    const InterfaceEntry table[] = {{&IID_IUnknown, this}, {&IID_IStream, this}};
    return QueryTable(iid, table, out);
  }
  // The count starts at 0; the factory's QueryInterface supplies the first reference.
  uint32_t AddRef() override { return ++refCount_; }
  // The object lives in ObjectAlloc memory made with placement new, so the last Release frees the
  // data block, runs the destructor by hand and then frees the object's own memory.
  uint32_t Release() override {
    uint32_t count = --refCount_;
    if (count == 0) {
      ObjectFree(block_);
      this->~MemoryStream();
      ObjectFree(this);
    }
    return count;
  }

  Status Read(void* buffer, uint32_t size, uint32_t* read) override {
    // A position past the end, left by Seek or a shrinking SetSize, leaves nothing to read.
    size_t available = position_ < size_ ? size_ - position_ : 0;
    size_t n = size < available ? size : available;
    if (n) std::memcpy(buffer, block_ + position_, n);
    position_ += n;
    if (read) *read = static_cast<uint32_t>(n);
    return S_OK;
  }

  Status Write(const void* buffer, uint32_t size, uint32_t* written) override {
    if (written) *written = 0;
    if (size == 0) return S_OK;
    // Growing happens before the copy, so the memcpy always lands inside the block.
    size_t end = position_ + size;
    if (end > size_) {
      Status status = Resize(end);
      if (Failed(status)) return status;
    }
    std::memcpy(block_ + position_, buffer, size);
    position_ = end;
    if (written) *written = size;
    return S_OK;
  }

  Status Seek(int64_t offset, uint32_t origin, uint64_t* position) override {
    int64_t base;
    switch (origin) {
      case kSeekSet: base = 0; break;
      case kSeekCurrent: base = static_cast<int64_t>(position_); break;
      case kSeekEnd: base = static_cast<int64_t>(size_); break;
      default: return E_FAIL;
    }
    // Rejects a target below 0: with base 10, an offset of -11 fails and an offset of -10 goes to
    // 0.
    if (offset < -base) return E_FAIL;
    position_ = static_cast<size_t>(base + offset);
    if (position) *position = position_;
    return S_OK;
  }

  Status SetSize(uint64_t size) override {
    // Sizes above half the address range are refused before any allocation is tried.
    if (size > SIZE_MAX / 2) return E_OUTOFMEMORY;
    return Resize(static_cast<size_t>(size));
  }

  Status Stat(StreamStat* stat) override {
    stat->size = size_;
    return S_OK;
  }

 private:
  ~MemoryStream() = default;

  // New bytes read as zero.
  Status Resize(size_t size) {
    // Grows to exactly the requested size with no slack, so writing byte by byte reallocates each
    // time.
    if (size > capacity_) {
      uint8_t* grown = static_cast<uint8_t*>(ObjectAlloc(size));
      if (!grown) return E_OUTOFMEMORY;
      if (size_) std::memcpy(grown, block_, size_);
      ObjectFree(block_);
      block_ = grown;
      capacity_ = size;
    }
    // Zero-fills only the part that grew, which covers both fresh memory and bytes a previous
    // shrink left behind.
    if (size > size_) std::memset(block_ + size_, 0, size - size_);
    size_ = size;
    return S_OK;
  }

  uint32_t refCount_ = 0;
  uint8_t* block_;
  size_t size_;
  size_t capacity_;
  size_t position_ = 0;
};

}  // namespace

Status CreateMemoryStreamOnBlock(uint8_t* block, size_t size, IStream** out) {
  *out = nullptr;
  void* memory = ObjectAlloc(sizeof(MemoryStream));
  if (!memory) {
    // The stream owns the block from the moment of the call, so on failure the block is freed here
    // as well.
    ObjectFree(block);
    return E_OUTOFMEMORY;
  }
  MemoryStream* stream = new (memory) MemoryStream(block, size);
  // This QueryInterface adds the stream's only reference, taking the count from 0 to 1.
  return stream->QueryInterface(IID_IStream, reinterpret_cast<void**>(out));
}

Status CreateMemoryStream(const uint8_t* data, size_t size, IStream** out) {
  *out = nullptr;
  // Zero-length data still gets a one-byte block, so the stream never holds a null block.
  uint8_t* block = static_cast<uint8_t*>(ObjectAlloc(size ? size : 1));
  if (!block) return E_OUTOFMEMORY;
  if (size) std::memcpy(block, data, size);
  return CreateMemoryStreamOnBlock(block, size, out);
}
