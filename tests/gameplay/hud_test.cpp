/*
 * Tests the band at the top of the frame that LayoutHud lays out and DrawHud draws. It checks two
 * rules in colours 67 and 68 on rows 13 and 14, label ink in colour 67 inside label columns, and
 * number ink in colour 71 inside number columns. It also checks that DrawScore and DrawLives leave
 * the old digits of a longer number until the next full DrawHud.
 */
#include "gameplay/hud.h"

#include <algorithm>
#include <cstdio>

#include "app/game.h"
#include "frontend/text.h"
#include "gameplay/world_fixture.h"

namespace {

class HudTest : public WorldTest {
 protected:
  // These values make the drawn numbers "0", "1" and "3", whose widths the column checks below
  // rely on.
  void SetUp() override {
    WorldTest::SetUp();
    score = 0;
    wave = 1;
    lives = 3;
    LayoutHud();
    DrawHud();
  }
};

// Columns of the band (rows 0..12) holding a pixel of `colour`.
std::vector<int32_t> ColumnsOf(uint8_t colour) {
  // The break records each column only once, however many rows in it hold the colour.
  std::vector<int32_t> columns;
  for (int32_t x = 0; x < 640; ++x)
    for (int32_t y = 0; y < 13; ++y)
      if (BackPixel(x, y) == colour) {
        columns.push_back(x);
        break;
      }
  return columns;
}

TEST_F(HudTest, RulesSpanTheFrameUnderTheBand) {
  for (int32_t x = 0; x < 640; ++x) {
    ASSERT_EQ(BackPixel(x, 13), 67) << x;
    ASSERT_EQ(BackPixel(x, 14), 68) << x;
  }
}

TEST_F(HudTest, LabelsAndNumbersSitInTheirColumns) {
  struct Span {
    int32_t from, to;
  };
  auto inside = [](int32_t x, std::initializer_list<Span> spans) {
    for (const Span& s : spans)
      if (x >= s.from && x < s.to) return true;
    return false;
  };
  const HudLayout& l = hudLayout;
  // The labels start at 0, 120 and 230, and each number begins right after its label with the
  // space. The gun label is aligned so that it ends at column 552.
  EXPECT_EQ(l.scoreX, TextWidth("SCORE "));
  EXPECT_EQ(l.waveX, 120 + TextWidth("WAVE "));
  EXPECT_EQ(l.livesX, 230 + TextWidth("LIVES "));
  EXPECT_EQ(l.gunLabelX + TextWidth("GUN TEMPERATURE "), 552);

  std::vector<int32_t> labels = ColumnsOf(67);
  ASSERT_FALSE(labels.empty());
  for (int32_t x : labels)
    EXPECT_TRUE(inside(x, {{0, l.scoreX}, {120, l.waveX}, {230, l.livesX}, {l.gunLabelX, 552}}))
        << "label ink at " << x;
  // The last label ink must reach the gun label, so that label is drawn and not only allowed.
  EXPECT_GE(labels.back(), l.gunLabelX);

  std::vector<int32_t> numbers = ColumnsOf(71);
  ASSERT_FALSE(numbers.empty());
  for (int32_t x : numbers)
    EXPECT_TRUE(inside(x, {{l.scoreX, l.scoreX + TextWidth("0")},
                           {l.waveX, l.waveX + TextWidth("1")},
                           {l.livesX, l.livesX + TextWidth("3")}}))
        << "number ink at " << x;
  // Each of the three numbers must leave at least one column of ink.
  for (Span s : {Span{l.scoreX, l.scoreX + TextWidth("0")}, Span{l.waveX, l.waveX + TextWidth("1")},
                 Span{l.livesX, l.livesX + TextWidth("3")}})
    EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(),
                            [&](int32_t x) { return x >= s.from && x < s.to; }))
        << "no digit at " << s.from;
}

// Cases: 9999950 to 0 for the score and 10 to 9 for the lives.
TEST_F(HudTest, AShorterNumberLeavesStaleDigitsUntilTheNextFullRedraw) {
  struct Case {
    int32_t* value;
    void (*draw)();
    const int32_t* numberX;
    int32_t from, to;
  } cases[] = {
      {&score, DrawScore, &hudLayout.scoreX, 9999950, 0},
      {&lives, DrawLives, &hudLayout.livesX, 10, 9},
  };
  for (const Case& c : cases) {
    *c.value = c.from;
    c.draw();
    char wide[16];
    std::snprintf(wide, sizeof wide, "%d", c.from);
    char narrow[16];
    std::snprintf(narrow, sizeof narrow, "%d", c.to);
    // Between left and right, only the old, wider number had ink; for example "10" against "9" is
    // one digit width.
    int32_t left = *c.numberX + TextWidth(narrow);
    int32_t right = *c.numberX + TextWidth(wide);
    int32_t staleBefore = InkIn(left, 0, right, 13);
    ASSERT_GT(staleBefore, 0);

    *c.value = c.to;
    c.draw();
    // A partial redraw leaves that ink in place; only the full DrawHud below clears it.
    EXPECT_EQ(InkIn(left, 0, right, 13), staleBefore) << c.from << " -> " << c.to;
    DrawHud();
    EXPECT_EQ(InkIn(left, 0, right, 13), 0) << c.from << " -> " << c.to;
  }
}

}  // namespace
