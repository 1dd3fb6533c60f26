// The SDL backend's 8-bit screen objects: copies into the virtual screen,
// clipping to the screen and the clipper's window, virtual display modes
// and the colours each frame value shows.
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen/screen_objects.h"

namespace platform {
namespace {

class FakeHost : public ScreenHost {
 public:
  bool ClientScreenRect(WindowHandle window, Rect* rect) override {
    if (window != 7) return false;
    *rect = client;
    return true;
  }
  void DesktopMode(int32_t* w, int32_t* h, int32_t* bits) override {
    *w = 1024;
    *h = 768;
    *bits = 32;
  }
  void DisplayModeChanged() override { ++modeChanges; }
  int32_t WaitForVerticalBlank() override { return S_OK; }
  void Flush() override {}

  Rect client{100, 50, 740, 530};
  int modeChanges = 0;
};

class SdlScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_shared<ScreenState>();
    state->host = &host;
    state->Resize(1024, 768);
    device = NewScreenDevice(state);
    ASSERT_EQ(device->CreatePrimarySurface(&primary), S_OK);
    ASSERT_EQ(device->CreateSurface(640, 480, &back), S_OK);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(back->Lock(&bits, &pitch), S_OK);
    ASSERT_EQ(pitch, 640);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) bits[y * 640 + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    back->Unlock();
  }
  void TearDown() override {
    back->Release();
    primary->Release();
    device->Release();
  }
  uint8_t At(int32_t x, int32_t y) { return state->pixels[y * state->width + x]; }
  uint8_t BackAt(int32_t x, int32_t y) { return static_cast<uint8_t>(1 + (x + y) % 200); }

  FakeHost host;
  std::shared_ptr<ScreenState> state;
  ScreenDevice* device = nullptr;
  Surface* primary = nullptr;
  Surface* back = nullptr;
};

TEST_F(SdlScreenTest, CopyLandsAtItsScreenPlaceAndMarksItDirty) {
  state->dirty = {};
  ASSERT_EQ(primary->Blt({110, 70, 126, 86}, back, {10, 20, 26, 36}), S_OK);
  EXPECT_EQ(At(110, 70), BackAt(10, 20));
  EXPECT_EQ(At(125, 85), BackAt(25, 35));
  EXPECT_EQ(At(126, 86), 0);
  EXPECT_EQ(state->dirty, (Rect{110, 70, 126, 86}));
}

TEST_F(SdlScreenTest, CopiesAreClippedToTheClipperWindowAndTheScreen) {
  Clipper* clipper = nullptr;
  ASSERT_EQ(device->CreateClipper(&clipper), S_OK);
  clipper->SetWindow(7);
  primary->SetClipper(clipper);
  // The whole frame aimed 20 px left of and above the client area.
  ASSERT_EQ(primary->Blt({80, 30, 720, 510}, back, {0, 0, 640, 480}), S_OK);
  EXPECT_EQ(At(99, 60), 0);                // left of the client area
  EXPECT_EQ(At(100, 50), BackAt(20, 20));  // its first pixel, source shifted to match
  EXPECT_EQ(At(719, 509), BackAt(639, 479));
  EXPECT_EQ(At(720, 100), 0);

  // A client area running off the screen's right edge.
  host.client = {900, 0, 1540, 480};
  ASSERT_EQ(primary->Blt({900, 0, 1540, 480}, back, {0, 0, 640, 480}), S_OK);
  EXPECT_EQ(At(1023, 0), BackAt(123, 0));

  // A clipper whose window is gone: nothing is copied.
  clipper->SetWindow(8);
  state->dirty = {};
  ASSERT_EQ(primary->Blt({0, 0, 640, 480}, back, {0, 0, 640, 480}), S_OK);
  EXPECT_EQ(state->dirty, Rect{});
  clipper->Release();
}

TEST_F(SdlScreenTest, CopiesOfDifferentSizesOrWithoutSourceFail) {
  EXPECT_EQ(primary->Blt({0, 0, 10, 10}, back, {0, 0, 20, 10}), E_FAIL);
  EXPECT_EQ(primary->Blt({0, 0, 10, 10}, nullptr, {0, 0, 10, 10}), E_FAIL);
}

TEST_F(SdlScreenTest, OverlappingCopyWithinOneSurfaceKeepsTheSource) {
  // Down by one row: a top-down copy would smear row 0 over everything.
  ASSERT_EQ(back->Blt({0, 1, 640, 480}, back, {0, 0, 640, 479}), S_OK);
  uint8_t* bits = nullptr;
  back->Lock(&bits, nullptr);
  EXPECT_EQ(bits[1 * 640 + 5], BackAt(5, 0));
  EXPECT_EQ(bits[100 * 640 + 5], BackAt(5, 99));
  back->Unlock();
}

TEST_F(SdlScreenTest, DisplayModesAreVirtual) {
  int32_t w = 0, h = 0, bits = 0;
  ASSERT_EQ(device->SetDisplayMode(640, 480, 8), S_OK);
  EXPECT_EQ(host.modeChanges, 1);
  device->GetDisplayMode(&w, &h, &bits);
  EXPECT_EQ((Rect{0, 0, w, h}), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(bits, 8);
  // Existing primary surface objects follow the screen.
  EXPECT_EQ(primary->Width(), 640);
  EXPECT_EQ(state->pixels.size(), 640u * 480u);

  // The same size again changes nothing visible.
  ASSERT_EQ(device->SetDisplayMode(640, 480, 8), S_OK);
  EXPECT_EQ(host.modeChanges, 1);

  ASSERT_EQ(device->RestoreDisplayMode(), S_OK);
  device->GetDisplayMode(&w, &h, &bits);
  EXPECT_EQ((Rect{0, 0, w, h}), (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(bits, 32);

  EXPECT_LT(device->SetDisplayMode(0, 480, 8), 0);
  EXPECT_LT(device->SetDisplayMode(100000, 100000, 8), 0);
}

TEST_F(SdlScreenTest, PaletteEntryShowsTenSlotsUp) {
  PaletteEntry entries[256] = {};
  entries[0] = {0xFF, 0xFF, 0xCC, 1};
  entries[93] = {0x49, 0, 0, 1};
  entries[235] = {1, 2, 3, 1};
  entries[236] = {9, 9, 9, 1};  // beyond the free slots: never shown
  PaletteObject* palette = nullptr;
  ASSERT_EQ(device->CreatePalette(entries, &palette), S_OK);
  uint64_t version = state->paletteVersion;
  primary->SetPalette(palette);
  EXPECT_EQ(state->palette, palette);
  EXPECT_GT(state->paletteVersion, version);

  uint8_t rgba[256 * 4];
  BuildSlotColours(state->palette->Entries(), rgba);
  auto rgb = [&](int slot) {
    return (rgba[slot * 4] << 16) | (rgba[slot * 4 + 1] << 8) | rgba[slot * 4 + 2];
  };
  EXPECT_EQ(rgb(0), 0x000000);
  EXPECT_EQ(rgb(255), 0xFFFFFF);
  EXPECT_EQ(rgb(10), 0xFFFFCC);
  EXPECT_EQ(rgb(103), 0x490000);
  EXPECT_EQ(rgb(245), 0x010203);
  EXPECT_NE(rgb(246), 0x090909);
  for (int slot = 0; slot < 256; ++slot) EXPECT_EQ(rgba[slot * 4 + 3], 255);

  // Releasing the primary surface object takes its palette off the screen.
  primary->Release();
  EXPECT_EQ(state->palette, nullptr);
  ASSERT_EQ(device->CreatePrimarySurface(&primary), S_OK);
  palette->Release();
}

TEST(SdlScreenClip, ClipCopyKeepsSourceAndDestinationAligned) {
  Rect dst{-5, -5, 15, 15}, src{0, 0, 20, 20};
  ASSERT_TRUE(ClipCopy(&dst, &src, {0, 0, 100, 100}, {0, 0, 18, 100}));
  EXPECT_EQ(dst, (Rect{0, 0, 13, 15}));
  EXPECT_EQ(src, (Rect{5, 5, 18, 20}));
  Rect d2{200, 200, 210, 210}, s2{0, 0, 10, 10};
  EXPECT_FALSE(ClipCopy(&d2, &s2, {0, 0, 100, 100}, {0, 0, 100, 100}));
}

}  // namespace
}  // namespace platform
