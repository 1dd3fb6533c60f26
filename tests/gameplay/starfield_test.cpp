/*
 * Tests the star field: the ranges set by ResetStars, the first update lighting every star,
 * drawing and erasing 14 rows below each star's y, twinkle timing and the wrap from bottom to top.
 */
#include "gameplay/starfield.h"

#include "app/wave_play.h"
#include "base/game_utils.h"
#include "gameplay/world_fixture.h"

namespace {

class StarfieldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetStars();
  }
};

TEST_F(StarfieldTest, StarsStartDarkAndAllLightUpAtTheFirstUpdate) {
  for (int i = 0; i < kStarCount; ++i) {
    EXPECT_EQ(Starfield[i].visible, 0);
    EXPECT_GE(Starfield[i].x, 0);
    EXPECT_LT(Starfield[i].x, 640);
    EXPECT_GE(Starfield[i].y, 0);
    EXPECT_LT(Starfield[i].y, 466);
    EXPECT_LT(Starfield[i].colour, 16);
    EXPECT_GE(Starfield[i].twinklePeriod, 40);
    EXPECT_LE(Starfield[i].twinklePeriod, 140);
  }
  EXPECT_EQ(starSpeed, 1);
  UpdateStars();
  ASSERT_EQ(LockBackBuffer(), S_OK);
  DrawStars();
  UnlockBackBuffer();
  for (int i = 0; i < kStarCount; ++i) {
    const Star& s = Starfield[i];
    EXPECT_EQ(s.visible, 1);
    // A star is drawn 14 rows lower than its y.
    EXPECT_EQ(BackPixel(s.x, s.y + 14), s.colour) << "star " << i;
  }
  EraseStars();
  for (int i = 0; i < kStarCount; ++i)
    EXPECT_EQ(BackPixel(Starfield[i].x, Starfield[i].y + 14), 0) << "star " << i;
}

TEST_F(StarfieldTest, EachStarIsOnAndOffForItsPeriodPlusOne) {
  Star& s = Starfield[0];
  s.twinklePeriod = 40;
  std::vector<int> toggles;
  uint8_t visible = s.visible;
  for (int frame = 1; frame <= 130; ++frame) {
    UpdateStars();
    if (s.visible != visible) toggles.push_back(frame);
    visible = s.visible;
  }
  // With period 40 a star lights at frame 1, then changes every 41 frames, which is the period
  // plus one.
  EXPECT_EQ(toggles, (std::vector<int>{1, 42, 83, 124}));
}

TEST_F(StarfieldTest, AStarPastTheBottomComesBackAtTheTop) {
  SetStarSpeed(17);
  // At speed 17, y from 447 to 463 passes 463 and comes back at rows 1 to 16 with x unchanged; 446
  // + 17 = 463 stays in place.
  for (int i = 0; i < 100; ++i) {
    int32_t y = 447 + i % 17;
    Starfield[1].y = y;
    Starfield[1].x = 123;
    UpdateStars();
    EXPECT_GE(Starfield[1].y, 1) << y;
    EXPECT_LE(Starfield[1].y, 16) << y;
    EXPECT_EQ(Starfield[1].x, 123);
  }
  Starfield[1].y = 446;
  UpdateStars();
  EXPECT_EQ(Starfield[1].y, 463);
  AccelerateStars();
  EXPECT_EQ(starSpeed, 18);
}

}  // namespace
