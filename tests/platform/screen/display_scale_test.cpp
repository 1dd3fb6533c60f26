// The integer scale of the SDL backend: which N a monitor gets, and how
// points and the frame travel between virtual and real pixels at that N.
#include <gtest/gtest.h>

#include "platform/screen/display_scale.h"

namespace platform {
namespace {

TEST(SdlScale, PicksTheLargestScaleAtWhichTheFrameFits) {
  struct Case {
    int32_t w, h, want;
  } cases[] = {
      {640, 480, 1},    {1024, 768, 1},  {1366, 768, 1},   // 768 < 2 x 480
      {1280, 960, 2},   {1920, 1080, 2}, {2560, 1440, 3},  // 3 x 480 = 1440 exactly
      {2560, 1600, 3},  {3840, 2160, 4}, {5120, 2880, 6},
      {7680, 4320, 8},  {15360, 8640, 8},                   // at most 8
      {320, 200, 1},    {0, 0, 1},                          // never below 1
  };
  for (const Case& c : cases) EXPECT_EQ(PickScale(c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST(SdlScale, ARequestedScaleHoldsUnlessTheFrameWouldNotFit) {
  EXPECT_EQ(EffectiveScale(0, 1920, 1080), 2);  // automatic
  EXPECT_EQ(EffectiveScale(1, 3840, 2160), 1);  // today's picture on any monitor
  EXPECT_EQ(EffectiveScale(3, 3840, 2160), 3);
  EXPECT_EQ(EffectiveScale(3, 1920, 1080), 2);  // 640 x 360 could not hold the frame
  EXPECT_EQ(EffectiveScale(9, 7680, 4320), 8);
}

TEST(SdlScale, RealPointsMapToTheVirtualPixelUnderThem) {
  struct Case {
    ScaleMap map;
    int32_t rx, ry;
    Point want;
  } cases[] = {
      {{2, 0, 0}, 0, 0, {0, 0}},       {{2, 0, 0}, 1, 1, {0, 0}},
      {{2, 0, 0}, 2, 3, {1, 1}},       {{2, 0, 0}, 1279, 959, {639, 479}},
      {{3, 0, 0}, 2, 2, {0, 0}},       {{3, 0, 0}, 3, 5, {1, 1}},
      {{3, 0, 0}, 1919, 1439, {639, 479}},
      {{3, 1, 0}, 0, 0, {-1, 0}},      // a leftover real column left of the desktop
      {{2, 0, 0}, -1, -2, {-1, -1}},   // outside the window, as the pointer can be
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.map.ToVirtual(c.rx, c.ry), c.want)
        << "n=" << c.map.n << " at " << c.rx << "," << c.ry;
  }
}

TEST(SdlScale, VirtualPixelsMapToTheCentreOfTheirSquareAndBack) {
  for (int32_t n : {1, 2, 3, 4}) {
    ScaleMap map = DesktopMap(3840, 2160, n);
    for (Point v : {Point{0, 0}, Point{1, 1}, Point{320, 240}, Point{639, 479}}) {
      Point r = map.ToReal(v);
      EXPECT_EQ(map.ToVirtual(r.x, r.y), v) << "n=" << n;
      EXPECT_EQ(map.ToReal(Rect{v.x, v.y, v.x + 1, v.y + 1}).Width(), n);
    }
  }
  EXPECT_EQ((ScaleMap{2, 0, 0}.ToReal(Point{10, 20})), (Point{21, 41}));
  EXPECT_EQ((ScaleMap{3, 0, 0}.ToReal(Point{10, 20})), (Point{31, 61}));
}

TEST(SdlScale, TheFrameSitsCentredAtTwiceItsSizeOnA1080pMonitor) {
  ScaleMap map = DesktopMap(1920, 1080, PickScale(1920, 1080));
  EXPECT_EQ(map, (ScaleMap{2, 0, 0}));
  // The game sees a 960 x 540 desktop and centres its frame in it.
  int32_t vw = VirtualLength(1920, map.n), vh = VirtualLength(1080, map.n);
  ASSERT_EQ(vw, 960);
  ASSERT_EQ(vh, 540);
  Rect frame{(vw - 640) / 2, (vh - 480) / 2, (vw - 640) / 2 + 640, (vh - 480) / 2 + 480};
  EXPECT_EQ(map.ToReal(frame), (Rect{320, 60, 1600, 1020}));
}

TEST(SdlScale, AMonitorTheScaleDoesNotDivideKeepsItsDesktopCentred) {
  // 2560 / 3 = 853 virtual columns, 2559 real ones: one real column is left.
  EXPECT_EQ(DesktopMap(2560, 1440, 3), (ScaleMap{3, 0, 0}));
  // 2562 / 3 = 854 rem 0; 2564 / 3 = 854 rem 2: one column on either side.
  EXPECT_EQ(DesktopMap(2564, 1441, 3), (ScaleMap{3, 1, 0}));
  EXPECT_EQ(VirtualLength(2560, 3), 853);
}

}  // namespace
}  // namespace platform
