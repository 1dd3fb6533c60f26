// Where the SDL backend puts dialog controls and dialogs.
#include <gtest/gtest.h>

#include "platform/dialogs/dialog_layout.h"

namespace platform {
namespace {

TEST(SdlDialogLayout, DialogUnitsAreOneAndAHalfAcrossAndOneFiveEighthsDown) {
  EXPECT_EQ(UnitsToPixels(0, 0, 0, 0), (PixelBox{0, 0, 0, 0}));
  EXPECT_EQ(UnitsToPixels(210, 215, 45, 15), (PixelBox{315, 349.375f, 67.5f, 24.375f}));
  EXPECT_EQ(UnitsToPixels(5, 10, 18, 20), (PixelBox{7.5f, 16.25f, 27, 32.5f}));
}

TEST(SdlDialogLayout, DialogsAreCentredAndKeptOnTheWindow) {
  DialogTemplate prefs;
  prefs.width = 262;
  prefs.height = 236;  // 393 x 383.5 px, plus a 20 px caption
  PixelBox box = PlaceDialog(prefs, 20, 640, 480);
  EXPECT_FLOAT_EQ(box.width, 393);
  EXPECT_FLOAT_EQ(box.height, 403.5f);
  EXPECT_FLOAT_EQ(box.x, (640 - 393) / 2.0f);
  EXPECT_FLOAT_EQ(box.y, (480 - 403.5f) / 2);
  // A window smaller than the dialog: the caption stays at the top left.
  box = PlaceDialog(prefs, 20, 300, 200);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
}

}  // namespace
}  // namespace platform
