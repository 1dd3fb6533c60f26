// The pieces of the X presenter that need no display: which rows of a frame
// go out, and how screen pixels become window pixels at a whole-number scale.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/x11/x11_presenter.h"

namespace platform::sdl {
namespace {

ScreenState Screen(int32_t w, int32_t h) {
  ScreenState s;
  s.Resize(w, h);
  return s;
}

TEST(SdlChangedRuns, RowsGoOutInRunsAsWideAsTheChange) {
  struct Case {
    const char* name;
    std::vector<Rect> marks;
    Rect within;
    std::vector<Rect> runs;
  };
  const Case cases[] = {
      {"nothing changed", {}, {0, 0, 64, 64}, {}},
      {"one block", {{4, 10, 8, 12}}, {0, 0, 64, 64}, {{4, 10, 8, 12}}},
      {"a short gap is taken in", {{4, 10, 8, 11}, {20, 14, 30, 15}}, {0, 0, 64, 64},
       {{4, 10, 30, 15}}},
      {"a long gap parts them", {{4, 10, 8, 11}, {20, 40, 30, 41}}, {0, 0, 64, 64},
       {{4, 10, 30, 11}, {4, 40, 30, 41}}},
      {"clipped to the part in view", {{0, 0, 64, 64}}, {16, 8, 32, 24}, {{16, 8, 32, 24}}},
      {"a change out of view is no run", {{40, 40, 50, 50}}, {0, 0, 32, 32}, {}},
      {"a change to the last row", {{0, 63, 1, 64}}, {0, 0, 64, 64}, {{0, 63, 1, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenState s = Screen(64, 64);
    s.ClearDirty();
    for (const Rect& r : c.marks) s.MarkDirty(r);
    std::vector<Rect> runs;
    ChangedRuns(s, c.within, 8, &runs);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(SdlExpandRect, EachScreenPixelBecomesAnNByNSquareAtItsPlace) {
  ScreenState s = Screen(4, 3);
  for (int32_t i = 0; i < 12; ++i) s.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
  uint32_t colours[256];
  for (uint32_t i = 0; i < 256; ++i) colours[i] = 0x100u * i;
  for (int32_t n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    // The image shows the screen from (1, 0); only (2..4, 1..3) is written.
    const int32_t stride = 3 * n + 2;  // rows may be longer than the picture
    std::vector<uint32_t> image(static_cast<size_t>(stride * 3 * n), 0xDEAD);
    ExpandRect(s, {2, 1, 4, 3}, colours, n, {1, 0}, image.data(), stride);
    for (int32_t y = 0; y < 3 * n; ++y) {
      for (int32_t x = 0; x < stride; ++x) {
        int32_t sx = x / n + 1, sy = y / n;
        bool written = x < 3 * n && sx >= 2 && sy >= 1;
        uint32_t want = written ? colours[s.pixels[static_cast<size_t>(sy * 4 + sx)]] : 0xDEAD;
        ASSERT_EQ(image[static_cast<size_t>(y * stride + x)], want) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace platform::sdl
