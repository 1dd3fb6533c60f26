// The integer scale N of a backend on a real monitor, as a HiDPI desktop has
// it: the program sees a virtual desktop of the monitor's size divided by N,
// and each of its pixels is an N x N square of real ones. Pure geometry.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/port/port_options.h"

namespace platform {

// The largest N (1..kMaxScale) at which a 640 x 480 frame still fits the
// monitor; 1 on a monitor smaller than that.
int32_t PickScale(int32_t monitorWidth, int32_t monitorHeight);

// The scale to use: `requested` (1..kMaxScale) as given, 0 for automatic.
// A requested N larger than the monitor allows is lowered until the virtual
// desktop holds a 640 x 480 frame, so that the game always fits.
int32_t EffectiveScale(int32_t requested, int32_t monitorWidth, int32_t monitorHeight);

// Virtual pixels onto real ones: virtual (0, 0) lies at real (offsetX,
// offsetY), every virtual pixel n real pixels wide and high.
struct ScaleMap {
  int32_t n = 1;
  int32_t offsetX = 0, offsetY = 0;

  // The virtual pixel under a real point (points left of or above the
  // origin fall on negative pixels, as the real ones beside them do).
  Point ToVirtual(int32_t realX, int32_t realY) const;
  // The real point at the centre of a virtual pixel.
  Point ToReal(Point virtualPixel) const;
  // The real pixels that a virtual rectangle covers.
  Rect ToReal(const Rect& virtualRect) const;
  bool operator==(const ScaleMap&) const = default;
};

// The virtual desktop of a monitor at scale n (its size divided by n,
// rounded down).
int32_t VirtualLength(int32_t realLength, int32_t n);

// The virtual desktop laid over the whole monitor: centred, the few real
// pixels that n does not divide split between the two sides.
ScaleMap DesktopMap(int32_t monitorWidth, int32_t monitorHeight, int32_t n);

}  // namespace platform
