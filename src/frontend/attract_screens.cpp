// The two attract screens shown in turn above the menu bar.
#include "frontend/attract_screens.h"

#include "frontend/hall_of_fame.h"
#include "frontend/text.h"
#include "frontend/text_screen.h"

namespace {

constexpr int32_t kTitleBitmap = 1000;
constexpr uint32_t kNoticeLine1 = 3;
constexpr uint32_t kNoticeLine2 = 4;
constexpr uint8_t kNoticeColour = 98;
constexpr uint32_t kInstructionsText = 1002;

}  // namespace

// The attract loop takes screens in array order. The count comes from the array's size, so adding
// a screen only needs a new entry.
const AttractScreen AttractScreens[] = {ShowTitleScreen, ShowInstructions};
const int kAttractScreenCount = sizeof(AttractScreens) / sizeof(AttractScreens[0]);

void ShowTitleScreen() {
  PutBitmapCentered(kTitleBitmap, 0);
  PutStringCentered(kNoticeLine1, 135, kNoticeColour);
  PutStringCentered(kNoticeLine2, 145, kNoticeColour);
  DrawHallOfFame();
}

// Shows text resource 1002 through ShowTextScreen.
void ShowInstructions() { ShowTextScreen(kInstructionsText, 0, 10, 1, 640); }
