#include "gameplay/direction_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// 150 x v truncated toward zero, with the exact values (sin 30 = 1/2, ...)
// kept exact despite rounding in the floating-point sine.
int Truncated150(double v) {
  double x = 150.0 * v;
  double nearest = std::round(x);
  if (std::fabs(x - nearest) < 1e-9) return static_cast<int>(nearest);
  return static_cast<int>(x);
}

}  // namespace

TEST(DirectionTable, EveryEntryIsTheTruncatedSineAndCosine) {
  BuildDirectionTable();
  for (int a = 0; a < 360; ++a) {
    double radians = a * std::numbers::pi / 180.0;
    EXPECT_EQ(DirectionTable[a].s, Truncated150(std::sin(radians))) << "angle " << a;
    EXPECT_EQ(DirectionTable[a].c, Truncated150(std::cos(radians))) << "angle " << a;
  }
}
