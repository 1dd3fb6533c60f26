// An allocator that counts its blocks and can be told to fail, standing in
// for the Runtime's while a test runs.
#pragma once

#include <cstdlib>

#include "runtime/interfaces.h"

namespace test {

class FakeMalloc final : public IMalloc {
 public:
  Status QueryInterface(const Guid&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  void* Alloc(uint32_t size) override {
    if (fail) return nullptr;
    ++live;
    return std::malloc(size ? size : 1);
  }
  void* Realloc(void*, uint32_t) override { return nullptr; }
  void Free(void* block) override {
    if (block) --live;
    std::free(block);
  }
  uint32_t GetSize(void*) override { return 0; }
  int32_t DidAlloc(void*) override { return 0; }
  void HeapMinimize() override {}

  bool fail = false;
  int live = 0;
};

}  // namespace test
