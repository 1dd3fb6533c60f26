/*
 * Object memory on the C heap, with a test counter that makes the coming allocations fail.
 */
#include "runtime/object.h"

#include <cstdlib>

namespace {
int gFailAllocs = 0;
}

void* ObjectAlloc(size_t size) {
  if (gFailAllocs > 0) {
    --gFailAllocs;
    return nullptr;
  }
  return std::malloc(size);
}

void ObjectFree(void* block) { std::free(block); }

void FailNextObjectAllocs(int count) { gFailAllocs = count; }
