// Stretched mode geometry and the 60 Hz pace of the SDL backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/screen/frame_pacer.h"
#include "platform/screen/view_scaling.h"

namespace platform {
namespace {

TEST(SdlStretch, FitsTheMonitorWithItsAspectKept) {
  struct Case {
    int32_t tw, th;
    Viewport want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // exact
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {1280, 1024, {0, 32, 1280, 960}},    // bars top and bottom
      {3840, 2160, {480, 0, 2880, 2160}},
      {320, 240, {0, 0, 320, 240}},        // smaller than the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitAspect(640, 480, c.tw, c.th), c.want) << c.tw << "x" << c.th;
  }
  EXPECT_EQ(FitAspect(640, 480, 0, 100), Viewport{});
}

TEST(SdlStretch, WindowPointsMapBackToScreenPixels) {
  Viewport v = FitAspect(640, 480, 1920, 1080);  // scale 2.25, 240 px bars
  struct Case {
    int32_t wx, wy;
    Point want;
  } cases[] = {
      {240, 0, {0, 0}},          // first pixel
      {242, 2, {0, 0}},          // still inside it
      {243, 3, {1, 1}},          // next one (243 - 240 = 3 >= 2.25)
      {1679, 1079, {639, 479}},  // last pixel
      {960, 540, {320, 240}},    // centre
      {10, 500, {0, 222}},       // left bar clamps to the edge
      {1900, -5, {639, 0}},      // right bar and above the window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowToScreen(v, 640, 480, c.wx, c.wy), c.want) << c.wx << "," << c.wy;
  }
}

TEST(SdlStretch, ScreenToWindowRoundTrips) {
  for (auto [tw, th] : {std::pair{1920, 1080}, std::pair{1280, 1024}, std::pair{800, 600}}) {
    Viewport v = FitAspect(640, 480, tw, th);
    for (int32_t x : {0, 1, 17, 320, 638, 639}) {
      for (int32_t y : {0, 1, 240, 479}) {
        Point w = ScreenToWindow(v, 640, 480, x, y);
        EXPECT_EQ(WindowToScreen(v, 640, 480, w.x, w.y), (Point{x, y})) << tw << " " << x << "," << y;
      }
    }
  }
}

// A clip rectangle on the stretched screen holds the pointer to exactly the
// window pixels that map into it: one more at any edge would be off it.
TEST(SdlStretch, ScreenRectanglesCoverExactlyTheirWindowPixels) {
  for (auto [tw, th] : {std::pair{1920, 1080}, std::pair{1280, 1024}, std::pair{800, 600}}) {
    Viewport v = FitAspect(640, 480, tw, th);
    for (Rect r : {Rect{0, 0, 640, 480}, Rect{1, 3, 17, 29}, Rect{100, 200, 101, 201}}) {
      Rect w = ScreenRectToWindow(v, 640, 480, r);
      auto at = [&](int32_t x, int32_t y) { return WindowToScreen(v, 640, 480, x, y); };
      EXPECT_EQ(at(w.left, w.top), (Point{r.left, r.top})) << tw;
      EXPECT_EQ(at(w.right - 1, w.bottom - 1), (Point{r.right - 1, r.bottom - 1})) << tw;
      if (r.left > 0) {
        EXPECT_EQ(at(w.left - 1, w.top).x, r.left - 1) << tw;
      }
      if (r.right < 640) {
        EXPECT_EQ(at(w.right, w.top).x, r.right) << tw;
      }
      if (r.bottom < 480) {
        EXPECT_EQ(at(w.left, w.bottom).y, r.bottom) << tw;
      }
    }
  }
  EXPECT_EQ(ScreenRectToWindow(FitAspect(640, 480, 1280, 1024), 640, 480, {0, 0, 640, 480}),
            (Rect{0, 32, 1280, 992}));
}

constexpr uint64_t kMs = 1000000;

TEST(SdlFramePacer, WaitsForTheNextSixtiethOfASecond) {
  FramePacer p;
  EXPECT_EQ(p.NextWait(1000 * kMs), 0u);  // the first blank starts the schedule
  EXPECT_EQ(p.NextWait(1000 * kMs + 5 * kMs), 16666666u - 5 * kMs);
  // Deadlines are absolute: frame 2 is at 33.33 ms whatever happened before.
  EXPECT_EQ(p.NextWait(1000 * kMs + 20 * kMs), 33333333u - 20 * kMs);
}

TEST(SdlFramePacer, LateFramesCatchUpWithoutWaiting) {
  FramePacer p;
  p.NextWait(0);
  EXPECT_EQ(p.NextWait(20 * kMs), 0u);  // frame 1 (16.7 ms) missed by a little
  EXPECT_EQ(p.NextWait(25 * kMs), 33333333u - 25 * kMs);  // frame 2 keeps its time
}

TEST(SdlFramePacer, LongStallRestartsTheSchedule) {
  FramePacer p;
  p.NextWait(0);
  EXPECT_EQ(p.NextWait(5000 * kMs), 0u);  // five seconds in the background
  // No burst of catch-up frames: the next one is a full frame later.
  EXPECT_EQ(p.NextWait(5000 * kMs + 1 * kMs), 16666666u - 1 * kMs);
}

TEST(SdlFramePacer, ALateFrameSkipsItsPictureButNotItsLogic) {
  FramePacer p;
  p.NextWait(0);
  EXPECT_GT(p.NextWait(1 * kMs), 0u);
  EXPECT_TRUE(p.PresentDue());
  p.Presented();
  // Frame 2 was due at 33.3 ms; its logic starts at 45 ms, at once.
  EXPECT_EQ(p.NextWait(45 * kMs), 0u);
  EXPECT_FALSE(p.PresentDue());
  p.Skipped();
  // Frame 3 (50 ms) is still ahead: it waits, and is shown.
  EXPECT_EQ(p.NextWait(46 * kMs), 50 * kMs - 46 * kMs);
  EXPECT_TRUE(p.PresentDue());
  // A little late is not late.
  p.Presented();
  EXPECT_EQ(p.NextWait(68 * kMs), 0u);
  EXPECT_TRUE(p.PresentDue());
}

TEST(SdlFramePacer, AMachineTooSlowToShowEveryFrameKeepsGameSpeed) {
  // Showing a frame costs 25 ms, the logic 1 ms: 60 frames of logic a second
  // only fit when most pictures are dropped, yet some are still shown.
  FramePacer p;
  uint64_t now = 0, frames = 0, shown = 0;
  uint32_t skippedInARow = 0, mostInARow = 0;
  while (now < 10000 * kMs) {
    now += p.NextWait(now);
    ++frames;
    now += 1 * kMs;
    if (p.PresentDue()) {
      p.Presented();
      now += 25 * kMs;
      ++shown;
      skippedInARow = 0;
    } else {
      p.Skipped();
      mostInARow = std::max(mostInARow, ++skippedInARow);
    }
  }
  EXPECT_NEAR(static_cast<double>(frames), 600.0, 2.0);
  EXPECT_GT(shown, 100u);
  EXPECT_LE(mostInARow, FramePacer::kMaxSkippedPresents);
}

// A frame loop as the game runs it: wait for the blank, present (the swap
// blocks until the monitor's next refresh), then a few ms of work. Over ten
// seconds the game must see 600 frames whatever the monitor's rate.
TEST(SdlFramePacer, GameSpeedDoesNotFollowTheMonitor) {
  for (uint64_t hz : {60u, 75u, 144u, 240u}) {
    FramePacer p;
    uint64_t refresh = 1000000000u / hz;
    uint64_t now = 3 * kMs;  // out of phase with the monitor
    uint64_t frames = 0;
    while (now < 10000 * kMs) {
      now += p.NextWait(now);
      ++frames;
      now = (now / refresh + 1) * refresh;  // vsync swap
      now += 2 * kMs;                       // update and draw
    }
    EXPECT_NEAR(static_cast<double>(frames), 600.0, 2.0) << hz << " Hz";
  }
}

}  // namespace
}  // namespace platform
