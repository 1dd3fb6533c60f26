/*
 * Checks the screen module on a display set up by the DisplayWorld fixture: the interfaces and
 * device fields initialisation fills in, which rows the clear calls touch, the checkerboard dim,
 * presenting the whole frame and what shutdown releases.
 */
#include "display/screen.h"

#include <gtest/gtest.h>

#include "display_world.h"
#include "platform/headless/headless.h"

namespace {

class Screen : public world::DisplayWorld {};

TEST_F(Screen, InitSetsUpTheDisplayForTheGame) {
  ASSERT_NE(gFrameBuffer, nullptr);
  ASSERT_NE(gPresenter, nullptr);
  ASSERT_NE(gSpriteBank, nullptr);
  ASSERT_NE(gMouse, nullptr);
  EXPECT_EQ(device->displayRect, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(device->bufferWidth, 640);
  EXPECT_EQ(device->bufferHeight, 480);
  EXPECT_EQ(device->dirty.capacity, 200);
  EXPECT_EQ(device->window, StdWindowObject(window));
  EXPECT_NE(device->font, nullptr);
  // Attached: the window passes its mouse events on.
  WindowEvent move;
  move.code = kEventMouseMove;
  move.x = 12;
  move.y = 34;
  StdWindowObject(window)->DispatchEvent(move);
  Point p;
  gMouse->GetPosition(&p);
  EXPECT_EQ(p, (Point{12, 34}));
}

TEST_F(Screen, ClearRowsTouchesOnlyItsBand) {
  struct Case {
    int first, count;
    int clearedFrom, clearedTo;
  };
  // Each case is first row and row count, then the band expected to be cleared. Bands are clamped
  // to the 480 rows, so {470, 50} clears 470..479, {-5, 10} clears 0..4, and a zero count clears
  // nothing.
  const Case cases[] = {{14, 466, 14, 480}, {0, 14, 0, 14}, {100, 0, 0, 0},
                        {0, 480, 0, 480},   {470, 50, 470, 480}, {-5, 10, 0, 5}};
  for (const Case& c : cases) {
    Fill(9);
    ScreenClearRows(c.first, c.count);
    const auto f = Frame();
    for (int y = 0; y < 480; ++y) {
      const uint8_t want = y >= c.clearedFrom && y < c.clearedTo ? 0 : 9;
      // Only the first and last column of each row are sampled, which is enough to show a cleared
      // row is cleared across its width.
      ASSERT_EQ(f[y * 640], want) << c.first << "+" << c.count << " row " << y;
      ASSERT_EQ(f[y * 640 + 639], want) << c.first << "+" << c.count << " row " << y;
    }
  }
  Fill(9);
  ScreenClearHudBand();
  // The heads-up band is rows 0 to 13; row 14 is the first playfield row and is kept.
  EXPECT_EQ(Pixel(5, 13), 0);
  EXPECT_EQ(Pixel(5, 14), 9);
  ScreenClearPlayfield();
  EXPECT_EQ(Pixel(5, 479), 0);
}

TEST_F(Screen, DimIsACheckerboardAndDimmingTwiceIsDimmingOnce) {
  Fill(9);
  gCanvas->PutPixel(3, 2, 77);
  ScreenDim();
  // Pixels whose x + y is even go to 0 and odd ones keep their value. (3, 2) sums to 5 and keeps
  // 77; (639, 479) sums to 1118 and is cleared. Cleared pixels stay 0, which is why a second dim
  // changes nothing.
  EXPECT_EQ(Pixel(0, 0), 0);
  EXPECT_EQ(Pixel(1, 0), 9);
  EXPECT_EQ(Pixel(0, 1), 9);
  EXPECT_EQ(Pixel(1, 1), 0);
  EXPECT_EQ(Pixel(3, 2), 77);
  EXPECT_EQ(Pixel(639, 479), 0);
  const auto once = Frame();
  ScreenDim();
  EXPECT_EQ(Frame(), once);
}

TEST_F(Screen, PresentShowsTheWholeFrameWhateverWasMarked) {
  Fill(0);
  LoadBank(16, std::vector<uint8_t>(256, 4));
  gSpriteBank->DrawSprite(0, 0, 0, 16);  // marks only its square
  gCanvas->PutPixel(639, 479, 200);      // marks nothing
  ScreenPresent();
  const auto shown = platform::headless::FrameValues();
  EXPECT_EQ(shown[0], 13);
  EXPECT_EQ(shown[639 + 479 * 640], 200);
  // Presenting empties the dirty list even though the frame was copied whole.
  EXPECT_EQ(device->dirty.count, 0);
}

TEST_F(Screen, ShutdownReleasesTheInterfaces) {
  ScreenShutdown();
  EXPECT_EQ(gCanvas, nullptr);
  EXPECT_EQ(gFrameBuffer, nullptr);
  // The window still holds the display until it goes.
  EXPECT_EQ(StdWindowObject(window)->displayCount, 1);
}

}  // namespace
