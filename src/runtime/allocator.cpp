// IMalloc: blocks from the platform's global memory. Each block carries its
// size in a small header, which is what GetSize reports.
#include <cstring>

#include "runtime/runtime_pairs.h"

namespace {

// Sixteen bytes keep the caller's part aligned for any type.
struct alignas(16) BlockHeader {
  uint32_t size;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

void* RuntimeMalloc::Alloc(uint32_t size) {
  void* memory = ObjectAlloc(sizeof(BlockHeader) + size);
  if (!memory) return nullptr;
  BlockHeader* header = static_cast<BlockHeader*>(memory);
  header->size = size;
  return header + 1;
}

void* RuntimeMalloc::Realloc(void* block, uint32_t size) {
  if (!block) return Alloc(size);
  if (size == 0) {
    Free(block);
    return nullptr;
  }
  void* moved = Alloc(size);
  if (!moved) return nullptr;  // the old block stays valid
  uint32_t old = HeaderOf(block)->size;
  std::memcpy(moved, block, old < size ? old : size);
  Free(block);
  return moved;
}

void RuntimeMalloc::Free(void* block) {
  if (block) ObjectFree(HeaderOf(block));
}

uint32_t RuntimeMalloc::GetSize(void* block) { return block ? HeaderOf(block)->size : 0; }

int32_t RuntimeMalloc::DidAlloc(void*) { return 0; }

void RuntimeMalloc::HeapMinimize() {}
