/*
 * Exercises the sprite bank through gSpriteBank on a DisplayWorld display. Drawing turns CLUT
 * indices into frame values, with 0 left transparent, and loading sizes a bank from its stream
 * length. Each draw is recorded and marked dirty so EraseSprites can clear it back to 0, while bad
 * sizes, bad indices and lock failures draw nothing. The wrappers are checked to place sprites
 * below the heads-up band.
 */
#include <gtest/gtest.h>

#include "display/sprite_wrappers.h"
#include "display_world.h"
#include "surface_spy.h"

namespace {

using fixtures::BuildBank;

class Sprites : public world::DisplayWorld {};

// A 16-pixel sprite whose corners are CLUT 1, 94 and 95 (white), the rest
// of its top row transparent and everything else CLUT 2.
uint8_t CornerSprite(int, int c, int r) {
  // The first argument is ignored, so every sprite built from this function is alike.
  if (r == 0 && c == 0) return 1;
  if (r == 0 && c == 15) return 94;
  if (r == 15 && c == 0) return 95;
  if (r == 0) return 0;
  return 2;
}

TEST_F(Sprites, ColoursBecomeFrameValuesAndTransparencyKeepsTheBackground) {
  LoadBank(16, BuildBank(1, 16, CornerSprite));
  Fill(7);
  ASSERT_EQ(gSpriteBank->DrawSprite(100, 50, 0, 16), S_OK);
  // Across these tests a drawn index shows as the index plus 9 (2 as 11, 4 as 13), except index
  // 95, which shows as 255.
  EXPECT_EQ(Pixel(100, 50), 10);   // CLUT 1
  EXPECT_EQ(Pixel(115, 50), 103);  // CLUT 94
  EXPECT_EQ(Pixel(100, 65), 255);  // CLUT 95, the last colour
  EXPECT_EQ(Pixel(101, 51), 11);   // CLUT 2
  EXPECT_EQ(Pixel(105, 50), 7);    // transparent
  // The sprite covers x 100..115 and y 50..65, so the pixels just left and right of it are
  // untouched.
  EXPECT_EQ(Pixel(99, 50), 7);
  EXPECT_EQ(Pixel(116, 51), 7);

  // The 8-pixel bank: a checkerboard keeps every other background pixel.
  LoadBank(8, BuildBank(1, 8, [](int, int c, int r) { return uint8_t((c + r) % 2 ? 0 : 3); }));
  ASSERT_EQ(gSpriteBank->DrawSprite(300, 200, 0, 8), S_OK);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(Pixel(300 + c, 200 + r), (c + r) % 2 ? 7 : 12) << c << "," << r;
    }
  }
  EXPECT_EQ(Pixel(308, 200), 7);
  EXPECT_EQ(Pixel(300, 208), 7);
}

TEST_F(Sprites, BankSizeFollowsTheStreamLength) {
  // A 16-pixel sprite takes 256 bytes, so 600 bytes give 2 whole sprites and the spare 88 are
  // dropped. 63 bytes are short of one 64-byte 8-pixel sprite, and 12 is no bank size, so that
  // load fails.
  LoadBank(16, std::vector<uint8_t>(600, 3));
  EXPECT_EQ(device->bank16.spriteCount, 2);
  LoadBank(8, std::vector<uint8_t>(63, 3));
  EXPECT_EQ(device->bank8.spriteCount, 0);
  auto* stream = fixtures::MakeStream(std::vector<uint8_t>(256, 1));
  EXPECT_EQ(gSpriteBank->LoadBank(stream, 12), E_FAIL);
  stream->Release();
}

TEST_F(Sprites, EraseClearsEveryDrawAndMarksEachDirty) {
  LoadBank(16, BuildBank(2, 16, [](int, int, int) { return uint8_t(5); }));
  LoadBank(8, BuildBank(1, 8, [](int, int, int) { return uint8_t(6); }));
  Fill(3);
  // Emptying the dirty list first leaves only the draws' own rectangles to count.
  gPresenter->DiscardDirtyRects(0);
  gSpriteBank->DrawSprite(40, 40, 1, 16);
  // The same sprite drawn twice at one place still records twice.
  gSpriteBank->DrawSprite(40, 40, 1, 16);
  gSpriteBank->DrawSprite(200, 300, 0, 8);
  EXPECT_EQ(device->dirty.count, 3);
  EXPECT_EQ(device->bank16.recordCount, 2);
  gPresenter->DiscardDirtyRects(0);
  ASSERT_EQ(gSpriteBank->EraseSprites(), S_OK);
  ASSERT_EQ(device->dirty.count, 3);  // one per recorded draw
  // Rectangles end one past the sprite: 40 + 16 = 56.
  EXPECT_EQ(device->dirty.rects[0], (Rect{40, 40, 56, 56}));
  EXPECT_EQ(device->dirty.rects[2], (Rect{200, 300, 208, 308}));
  EXPECT_EQ(Pixel(40, 40), 0);
  EXPECT_EQ(Pixel(55, 55), 0);
  EXPECT_EQ(Pixel(207, 307), 0);
  EXPECT_EQ(Pixel(56, 40), 3);
  EXPECT_EQ(device->bank16.recordCount, 0);
  EXPECT_EQ(device->bank8.recordCount, 0);

  // Nothing recorded: nothing changes.
  gPresenter->DiscardDirtyRects(0);
  EXPECT_EQ(gSpriteBank->EraseSprites(), S_OK);
  EXPECT_EQ(device->dirty.count, 0);
  EXPECT_EQ(Pixel(100, 100), 3);
}

TEST_F(Sprites, BadSizesAndIndicesDrawAndRecordNothing) {
  LoadBank(16, BuildBank(2, 16, [](int, int, int) { return uint8_t(5); }));
  Fill(3);
  gPresenter->DiscardDirtyRects(0);
  // Each of these returns S_OK yet draws and records nothing. 12 is no bank, 2 is one past the
  // last of two sprites, and -1 is negative.
  EXPECT_EQ(gSpriteBank->DrawSprite(10, 10, 0, 12), S_OK);
  EXPECT_EQ(gSpriteBank->DrawSprite(10, 10, 2, 16), S_OK);
  EXPECT_EQ(gSpriteBank->DrawSprite(10, 10, -1, 16), S_OK);
  EXPECT_EQ(gSpriteBank->DrawSprite(10, 10, 0, 8), S_OK);  // the 8-pixel bank is empty
  EXPECT_EQ(Frame(), std::vector<uint8_t>(640 * 480, 3));
  EXPECT_EQ(device->bank16.recordCount + device->bank8.recordCount, 0);
  EXPECT_EQ(device->dirty.count, 0);
}

TEST_F(Sprites, ForgetSpritesDropsOnlyThe16PixelRecord) {
  LoadBank(16, std::vector<uint8_t>(256, 4));
  LoadBank(8, std::vector<uint8_t>(64, 4));
  gSpriteBank->DrawSprite(0, 0, 0, 16);
  gSpriteBank->DrawSprite(0, 0, 0, 8);
  EXPECT_EQ(gSpriteBank->ForgetSprites(0), S_OK);
  EXPECT_EQ(device->bank16.recordCount, 0);
  EXPECT_EQ(device->bank8.recordCount, 1);
}

TEST_F(Sprites, MoreDrawsThanTheRecordHoldsAreStillAllErased) {
  // With a record of 2 and 7 draws, EraseSprites still clears each sprite's bottom-right pixel, at
  // x i*20+15 and y 115.
  LoadBank(16, std::vector<uint8_t>(256, 4), /*capacity=*/2);
  Fill(3);
  for (int i = 0; i < 7; ++i) gSpriteBank->DrawSprite(i * 20, 100, 0, 16);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Pixel(i * 20, 100), 13) << i;
  gSpriteBank->EraseSprites();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Pixel(i * 20 + 15, 115), 0) << i;
}

TEST_F(Sprites, AFailedLockDrawsAndRecordsNothing) {
  LoadBank(16, std::vector<uint8_t>(256, 4));
  // The spy takes over the back buffer's reference and makes the next Lock return E_FAIL, which
  // DrawSprite passes back.
  auto* spy = new world::SurfaceSpy(device->backBuffer);
  device->backBuffer = spy;
  spy->lockFailures = 1;
  EXPECT_EQ(gSpriteBank->DrawSprite(0, 0, 0, 16), E_FAIL);
  EXPECT_EQ(device->bank16.recordCount, 0);
}

TEST_F(Sprites, WrappersDrawBelowTheHudBand) {
  LoadBank(16, std::vector<uint8_t>(256, 4));
  LoadBank(8, std::vector<uint8_t>(64, 5));
  Fill(0);
  // The wrappers add 14 to y, so a sprite asked for at row 0 starts at row 14, just under the
  // band.
  PutSprite16(10, 0, 0);
  PutSprite8(100, 0, 0);
  EXPECT_EQ(Pixel(10, 13), 0);
  EXPECT_EQ(Pixel(10, 14), 13);
  EXPECT_EQ(Pixel(100, 14), 14);
  ClearSprites();
  EXPECT_EQ(Pixel(10, 14), 0);
  EXPECT_EQ(Pixel(100, 14), 0);
}

}  // namespace
