// Frames drawn with the game's own resources, written as pictures into the
// build folder for a look, with a few checks on what they must show.
#include <gtest/gtest.h>

#include <filesystem>

#include "display/display_world.h"
#include "display/screen.h"
#include "frontend/text.h"
#include "frontend/text_screen.h"
#include "platform/headless/headless.h"
#include "test_paths.h"

namespace {

// The display with the game's own font in place of the world's test font.
class GameFrames : public world::DisplayWorld {
 protected:
  void SetUp() override {
    DisplayWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(gCanvas->SelectFont("Atmos"), S_OK);
    std::filesystem::create_directories(std::string(ZT_BUILD_DIR) + "/review");
  }
  void Shoot(const std::string& name) {
    ScreenPresent();
    std::string error;
    EXPECT_TRUE(platform::headless::WriteFramePng(
        std::string(ZT_BUILD_DIR) + "/review/" + name, &error))
        << error;
  }
  // How many pixels of the presented frame in rows [top, bottom) have `value`.
  static int Count(uint8_t value, int top, int bottom) {
    const auto f = platform::headless::FrameValues();
    int n = 0;
    for (int i = top * 640; i < bottom * 640; ++i) n += f[i] == value;
    return n;
  }
};

TEST_F(GameFrames, Instructions) {
  ScreenClearAll();
  ASSERT_EQ(ShowTextScreen(1002, 0, 10, 1, 640), S_OK);
  Shoot("instructions.png");
  // The purple heading on the first line, green body text below it, and
  // nothing at or below the menu bar's top row.
  EXPECT_GT(Count(67, 1, 13), 0);
  EXPECT_EQ(Count(71, 1, 13), 0);
  EXPECT_GT(Count(71, 20, 200), 0);
  EXPECT_EQ(Count(0, 459, 480), 21 * 640);
}

TEST_F(GameFrames, TitleBitmapCentredAtTheTop) {
  ScreenClearAll();
  Rect size;
  ASSERT_EQ(gCanvas->GetBitmapSize(1000, &size), S_OK);
  EXPECT_EQ(size, (Rect{0, 0, 390, 205}));
  ASSERT_EQ(gCanvas->DrawBitmap(1001, 0, 300), S_OK);  // the name-entry bitmap decodes too
  ScreenClearAll();
  PutBitmapCentered(1000, 0);
  Shoot("title_bitmap.png");
  // Drawn within columns 125 to 514 and rows 0 to 204 only.
  const auto f = platform::headless::FrameValues();
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (f[y * 640 + x] == 0) continue;
      (x >= 125 && x < 515 && y < 205 ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
}

}  // namespace
