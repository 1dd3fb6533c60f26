// A lock of a frame buffer held for one scope, unlocked when it goes.
#pragma once

#include <cstdint>

#include "display/interfaces.h"

class FrameBufferLock {
 public:
  explicit FrameBufferLock(IFrameBuffer* buffer) : buffer_(buffer) {
    status_ = buffer_ ? buffer_->Lock(&bits_, &pitch_) : E_FAIL;
  }
  ~FrameBufferLock() {
    if (Locked()) buffer_->Unlock();
  }
  FrameBufferLock(const FrameBufferLock&) = delete;
  FrameBufferLock& operator=(const FrameBufferLock&) = delete;

  bool Locked() const { return Succeeded(status_); }
  uint8_t* Bits() const { return bits_; }
  int32_t Pitch() const { return pitch_; }

 private:
  IFrameBuffer* buffer_;
  Status status_;
  uint8_t* bits_ = nullptr;
  int32_t pitch_ = 0;
};
