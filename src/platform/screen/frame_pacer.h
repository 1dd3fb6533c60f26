// The vertical-blank pace: a fixed 60 Hz schedule on a monotonic clock,
// whatever the monitor's refresh rate. Deadlines are absolute (frame n of a
// run starts at origin + n / 60 s), so time spent elsewhere in a frame (a
// vsync swap included) is absorbed instead of adding up.
//
// When the program falls behind (a busy machine), the frames that are late
// run their logic at once and skip showing their picture, so the game keeps
// wall-clock speed and catches up; a picture is still shown at least every
// few frames.
#pragma once

#include <cstdint>

namespace platform {

class FramePacer {
 public:
  static constexpr uint64_t kNanosPerSecond = 1000000000;
  static constexpr uint32_t kRate = 60;
  // A run that falls further behind than this restarts its schedule rather
  // than racing to catch up (a stall, a debugger, a blocked window, a pause
  // that waited for a key).
  static constexpr uint64_t kMaxLagFrames = 15;
  // A frame this late drops its picture.
  static constexpr uint64_t kLateNanos = kNanosPerSecond / kRate / 4;
  // Pictures dropped in a row at most: a slow machine still sees the game.
  static constexpr uint32_t kMaxSkippedPresents = 3;

  // How long to wait from nowNs until the next blank begins; the blank it
  // names is then consumed.
  uint64_t NextWait(uint64_t nowNs);

  // Whether the frame of the last blank is to be shown; false for a late
  // one. Tell Presented() or Skipped() what became of it.
  bool PresentDue() const { return !late_ || skipped_ >= kMaxSkippedPresents; }
  void Presented() { skipped_ = 0; }
  void Skipped() { ++skipped_; }

 private:
  uint64_t Deadline(uint64_t frame) const { return origin_ + frame * kNanosPerSecond / kRate; }

  bool started_ = false;
  uint64_t origin_ = 0;
  uint64_t frame_ = 0;  // index of the next blank from origin_
  bool late_ = false;
  uint32_t skipped_ = 0;
};

}  // namespace platform
