#include "platform/screen/frame_pacer.h"

namespace platform {

uint64_t FramePacer::NextWait(uint64_t nowNs) {
  late_ = false;
  if (!started_) {
    started_ = true;
    origin_ = nowNs;
    frame_ = 1;
    return 0;
  }
  uint64_t deadline = Deadline(frame_);
  if (nowNs <= deadline) {
    ++frame_;
    return deadline - nowNs;
  }
  if (nowNs - deadline > kMaxLagFrames * kNanosPerSecond / kRate) {
    origin_ = nowNs;
    frame_ = 1;
    return 0;
  }
  // Behind: this blank has begun already; the one after keeps its time.
  late_ = nowNs - deadline > kLateNanos;
  ++frame_;
  return 0;
}

}  // namespace platform
