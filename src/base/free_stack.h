// The free records of a fixed pool: their indices on a stack, the next one
// handed out on top.
#pragma once

#include <cstdint>

template <int32_t N>
struct FreeStack {
  uint32_t slots[N];
  int32_t top = -1;  // -1 when none is free

  void Fill() {
    for (int32_t i = 0; i < N; ++i) slots[i] = static_cast<uint32_t>(i);
    top = N - 1;
  }
  bool Empty() const { return top < 0; }
  int32_t InUse() const { return N - 1 - top; }
  uint32_t Pop() { return slots[top--]; }
  void Push(uint32_t slot) { slots[++top] = slot; }
};
