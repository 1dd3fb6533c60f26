// The vertical-blank pace: a fixed 60 Hz schedule on a monotonic clock,
// whatever the monitor's refresh rate. Deadlines are absolute (frame n of a
// run starts at origin + n / 60 s), so time spent elsewhere in a frame (a
// vsync swap included) is absorbed instead of adding up.
#pragma once

#include <cstdint>

namespace platform::sdl {

class FramePacer {
 public:
  static constexpr uint64_t kNanosPerSecond = 1000000000;
  static constexpr uint32_t kRate = 60;
  // A run that falls further behind than this restarts its schedule rather
  // than racing to catch up (a stall, a debugger, a blocked window).
  static constexpr uint64_t kMaxLagFrames = 3;

  // How long to wait from nowNs until the next blank begins; the blank it
  // names is then consumed.
  uint64_t NextWait(uint64_t nowNs);

 private:
  uint64_t Deadline(uint64_t frame) const { return origin_ + frame * kNanosPerSecond / kRate; }

  bool started_ = false;
  uint64_t origin_ = 0;
  uint64_t frame_ = 0;  // index of the next blank from origin_
};

}  // namespace platform::sdl
