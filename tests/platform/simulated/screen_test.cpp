// The screen device: palette slots, copies to the primary surface clipped
// to the window, the presented frame, display modes and lost surfaces.
#include <cstring>

#include "platform/headless/headless_fixture.h"
#include "support/e2e.h"

namespace hl = platform::headless;
using namespace testing_headless;

namespace {

// Each test gets a screen device, its primary surface and a 640x480 offscreen surface. TearDown
// releases them in reverse order of creation before the base fixture's TearDown.
class ScreenTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_EQ(Os().Screen().CreateScreenDevice(&dev_), S_OK);
    ASSERT_EQ(dev_->CreatePrimarySurface(&primary_), S_OK);
    ASSERT_EQ(dev_->CreateSurface(640, 480, &back_), S_OK);
  }
  void TearDown() override {
    back_->Release();
    primary_->Release();
    dev_->Release();
    HeadlessTest::TearDown();
  }
  // Fills the back buffer with value (x + y) & 0xFF.
  void Pattern() {
    // Asserting pitch 640 makes rows contiguous, so the pattern's value at x,y is (x + y) & 0xFF.
    // For example, 200,100 holds 300 - 256 = 44.
    uint8_t* bits;
    int32_t pitch;
    ASSERT_EQ(back_->Lock(&bits, &pitch), S_OK);
    ASSERT_EQ(pitch, 640);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) bits[y * pitch + x] = static_cast<uint8_t>(x + y);
    back_->Unlock();
  }
  // Reads the screen's values as one byte per pixel, with the current screen width as the row
  // stride.
  uint8_t ScreenAt(int x, int y) { return hl::ScreenValues()[y * Os().Windows().ScreenWidth() + x]; }
  // Binds a new clipper to w and attaches it to the primary, so later copies to the primary are
  // cut to w's client area. The caller releases the returned clipper.
  platform::Clipper* ClipTo(platform::WindowHandle w) {
    platform::Clipper* c;
    EXPECT_EQ(dev_->CreateClipper(&c), S_OK);
    c->SetWindow(w);
    primary_->SetClipper(c);
    return c;
  }

  platform::ScreenDevice* dev_ = nullptr;
  platform::Surface* primary_ = nullptr;
  platform::Surface* back_ = nullptr;
};

// Entries hold red = index, green 0x11 and blue 0x22. Slots 10 to 245 show entry slot - 10, so
// slot 11 has red 1 and slot 245 red 235. Slot 0 stays black and 255 white regardless of the
// palette.
TEST_F(ScreenTest, PaletteEntryShowsTenSlotsHigherAndFixedSlotsStay) {
  platform::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = platform::PaletteEntry{static_cast<uint8_t>(i), 0x11, 0x22, 1};
  platform::PaletteObject* pal;
  ASSERT_EQ(dev_->CreatePalette(entries, &pal), S_OK);
  EXPECT_EQ(hl::SlotColour(10).red, 0);  // nothing attached yet: black
  primary_->SetPalette(pal);
  pal->Release();  // the surface keeps its own reference
  struct Case {
    int slot;
    uint8_t r, g, b;
  };
  for (Case c : {Case{0, 0, 0, 0}, Case{255, 255, 255, 255}, Case{10, 0, 0x11, 0x22},
                 Case{11, 1, 0x11, 0x22}, Case{245, 235, 0x11, 0x22}}) {
    platform::PaletteEntry e = hl::SlotColour(c.slot);
    EXPECT_EQ(e.red, c.r) << c.slot;
    EXPECT_EQ(e.green, c.g) << c.slot;
    EXPECT_EQ(e.blue, c.b) << c.slot;
  }
  // The fixed slots 1 to 9 and 246 to 254 do not show entry slot - 10.
  for (int fixed : {1, 9, 246, 254}) EXPECT_NE(hl::SlotColour(fixed).red, fixed - 10) << fixed;
  // Detaching the palette turns the mapped slots back to black.
  primary_->SetPalette(nullptr);
  EXPECT_EQ(hl::SlotColour(11).red, 0);
}

// The client area is 320x240 at 100,50, so only source 0..319 by 0..239 lands. Screen 110,70 takes
// source 10,20, which holds 30, and 419,289 takes 319,239.
TEST_F(ScreenTest, CopiesToThePrimaryAreClippedToTheWindowClientArea) {
  platform::WindowHandle w = FramedWindow(100, 50, 320, 240);
  platform::Clipper* clip = ClipTo(w);
  Pattern();
  // The frame's top-left quarter lands inside the client area; the rest is cut.
  ASSERT_EQ(primary_->Blt(Rect{100, 50, 740, 530}, back_, Rect{0, 0, 640, 480}), S_OK);
  EXPECT_EQ(ScreenAt(100, 50), 0);
  EXPECT_EQ(ScreenAt(110, 70), 30);
  EXPECT_EQ(ScreenAt(419, 289), static_cast<uint8_t>(319 + 239));
  EXPECT_EQ(ScreenAt(420, 289), 0);  // right of the client area
  EXPECT_EQ(ScreenAt(419, 290), 0);  // below it
  // FrameOrigin is where the full-size copy's destination began, not where its clipped part
  // landed.
  EXPECT_EQ(hl::FrameOrigin(), (Point{100, 50}));

  // A hidden window shows nothing.
  Os().Windows().ShowWindow(w, platform::kShowHide);
  primary_->Blt(Rect{100, 50, 740, 530}, back_, Rect{0, 0, 640, 480});
  dev_->Flush();
  EXPECT_EQ(hl::FrameValues()[0], 0);
  clip->Release();
}

// With no clipper, the destination 1000,760 to 1016,776 is cut at the 1024x768 edge. Screen
// 1015,767 takes source 25,27. A 20x20 source into a 10x10 destination is refused, as is a source
// reaching x 645 on the 640-wide surface.
TEST_F(ScreenTest, CopiesAreClippedToTheScreenAndOffsetRectanglesMatch) {
  Pattern();
  // Without a clipper only the screen bounds the copy.
  ASSERT_EQ(primary_->Blt(Rect{1000, 760, 1016, 776}, back_, Rect{10, 20, 26, 36}), S_OK);
  EXPECT_EQ(ScreenAt(1000, 760), 30);
  EXPECT_EQ(ScreenAt(1015, 767), static_cast<uint8_t>(25 + 27));
  EXPECT_EQ(primary_->Blt(Rect{0, 0, 10, 10}, back_, Rect{0, 0, 20, 20}), platform::kErrInvalidArg);
  EXPECT_EQ(primary_->Blt(Rect{0, 0, 10, 10}, back_, Rect{635, 0, 645, 10}), platform::kErrInvalidArg);
}

// The frame is the 640x480 region at 200,100, where the full-size copy landed. The later 10x10
// copy puts source 0,0 at frame 10,10, which therefore reads 0 rather than the pattern's 20.
TEST_F(ScreenTest, PresentedFrameIsCroppedWhereTheLastFullCopyLanded) {
  platform::WindowHandle w = FramedWindow(200, 100, 640, 480);
  platform::Clipper* clip = ClipTo(w);
  Pattern();
  dev_->WaitForVerticalBlank();
  primary_->Blt(Rect{200, 100, 840, 580}, back_, Rect{0, 0, 640, 480});
  primary_->Blt(Rect{210, 110, 220, 120}, back_, Rect{0, 0, 10, 10});  // a dirty rectangle
  dev_->Flush();
  std::vector<uint8_t> frame = hl::FrameValues();
  ASSERT_EQ(frame.size(), 640u * 480u);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[10 * 640 + 10], 0);  // from the small copy
  EXPECT_EQ(frame[479 * 640 + 639], static_cast<uint8_t>(639 + 479));

  // Later drawing into the back buffer is not shown until presented again.
  uint8_t* bits;
  // A null pitch pointer is accepted when only the bits are needed.
  back_->Lock(&bits, nullptr);
  std::memset(bits, 7, 640 * 480);
  back_->Unlock();
  // Only the back buffer changed, so the presented frame still holds the earlier values.
  EXPECT_EQ(hl::FrameValues()[479 * 640 + 639], static_cast<uint8_t>(639 + 479));

  platform::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = platform::PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  platform::PaletteObject* pal;
  dev_->CreatePalette(entries, &pal);
  primary_->SetPalette(pal);
  pal->Release();
  // FrameRgb maps frame values through the primary's current palette slots, with entry i = (i, 255
  // - i, 7). Frame 639,479 holds (639 + 479) & 0xFF = 94, and slot 94 shows entry 84, giving
  // 84,171,7.
  std::vector<uint8_t> rgb = hl::FrameRgb();
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(y * 640 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0}));      // slot 0: black
  EXPECT_EQ(at(10, 0), (std::vector<int>{0, 255, 7}));   // slot 10: entry 0
  EXPECT_EQ(at(639, 479), (std::vector<int>{84, 171, 7}));  // slot 94: entry 84
  EXPECT_EQ(at(255, 0), (std::vector<int>{255, 255, 255}));  // slot 255: white
  clip->Release();
}

// Origins place the copy partly off, exactly on (384,288 fills to 1024,768) or wholly off (-640,0
// and 0,768) the screen. At -639,767, only frame pixel 639,0 is on the screen.
TEST_F(ScreenTest, PresentedFrameIsBlackWhereItLiesOffTheScreen) {
  Pattern();
  const Point origins[] = {{-100, -50}, {500, 400}, {384, 288}, {-639, 767}, {-640, 0}, {0, 768}};
  for (const Point o : origins) {
    SCOPED_TRACE(testing::Message() << "frame at " << o.x << ", " << o.y);
    uint8_t* screen;
    int32_t pitch;
    ASSERT_EQ(primary_->Lock(&screen, &pitch), S_OK);
    // Filling the whole primary with 0xEE makes any frame pixel taken from off-screen memory
    // differ from the required 0.
    std::memset(screen, 0xEE, static_cast<size_t>(pitch) * Os().Windows().ScreenHeight());
    primary_->Unlock();
    ASSERT_EQ(primary_->Blt(Rect{o.x, o.y, o.x + 640, o.y + 480}, back_, Rect{0, 0, 640, 480}),
              S_OK);
    dev_->Flush();
    const std::vector<uint8_t> frame = hl::FrameValues();
    ASSERT_EQ(frame.size(), 640u * 480u);
    const int width = Os().Windows().ScreenWidth(), height = Os().Windows().ScreenHeight();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool onScreen = o.x + x >= 0 && o.x + x < width && o.y + y >= 0 && o.y + y < height;
        const uint8_t expected = onScreen ? static_cast<uint8_t>(x + y) : 0;
        // Only the first three mismatches are reported; wrong still counts every one.
        if (frame[y * 640 + x] != expected && ++wrong <= 3) {
          ADD_FAILURE() << "frame pixel (" << x << ", " << y << ") is "
                        << int(frame[y * 640 + x]) << ", expected " << int(expected);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Frame 12,0 holds value 12, and slot 12 shows entry 2, whose red is 2 * 3. The shot at 10 writes
// the presented frame's RGB as a 640x480 PNG. The shot at 20 names a missing folder, prints
// nothing at the time and fails only in FinishOutputs.
TEST_F(ScreenTest, ScriptedShotWritesThePresentedFrameAsPng) {
  platform::WindowHandle w = FramedWindow(50, 60, 640, 480);
  platform::Clipper* clip = ClipTo(w);
  platform::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = platform::PaletteEntry{static_cast<uint8_t>(i * 3), 40, static_cast<uint8_t>(255 - i), 0};
  platform::PaletteObject* pal;
  dev_->CreatePalette(entries, &pal);
  primary_->SetPalette(pal);
  pal->Release();
  Pattern();
  primary_->Blt(Rect{50, 60, 690, 540}, back_, Rect{0, 0, 640, 480});
  dev_->Flush();
  e2e::TempDir dir;
  Script("10 shot " + dir.File("a.png") + "\n20 shot " + dir.File("missing/b.png") + "\n");
  testing::internal::CaptureStderr();
  hl::AdvanceClock(20);
  std::string err = testing::internal::GetCapturedStderr();
  e2e::Image shot = e2e::ReadPng(dir.File("a.png"));
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
  EXPECT_EQ(shot.rgb, hl::FrameRgb());
  EXPECT_EQ(shot.At(12, 0)[0], 2 * 3);  // slot 12 shows entry 2
  // A shot that cannot be written fails the run's output at its end.
  EXPECT_EQ(err, "");
  std::string error;
  EXPECT_FALSE(hl::FinishOutputs(&error));
  EXPECT_NE(error.find("cannot write " + dir.File("missing/b.png")), std::string::npos) << error;
  clip->Release();
}

TEST_F(ScreenTest, DisplayModesChangeTheScreenTheProgramSees) {
  platform::WindowHandle w = FramedWindow(100, 100, 640, 480);
  // Clearing the log leaves only the messages caused by the mode change to be counted.
  Log().clear();
  // One mode change updates the screen size, the primary's width, the desktop rectangle and the
  // mode read back. It also sends one display-change message to the window and moves the cursor
  // from 512,384 into the 640-wide screen.
  ASSERT_EQ(dev_->SetDisplayMode(640, 480, 8), S_OK);
  EXPECT_EQ(Os().Windows().ScreenWidth(), 640);
  EXPECT_EQ(Os().Windows().ScreenHeight(), 480);
  EXPECT_EQ(primary_->Width(), 640);
  int32_t width, height, bits;
  dev_->GetDisplayMode(&width, &height, &bits);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(bits, 8);
  ASSERT_EQ(Seen(platform::kMsgDisplayChange).size(), 1u);
  EXPECT_EQ(Seen(platform::kMsgDisplayChange)[0].window, w);
  EXPECT_EQ(hl::DesktopRect(), (Rect{0, 0, 640, 480}));
  Point p;
  Os().Input().GetCursorPos(&p);
  EXPECT_LT(p.x, 640);  // the cursor stays on the smaller screen

  // A zero width and a 7-bit depth are refused. RestoreDisplayMode returns the screen to 1024x768.
  EXPECT_EQ(dev_->SetDisplayMode(0, 480, 8), platform::kErrInvalidArg);
  EXPECT_EQ(dev_->SetDisplayMode(640, 480, 7), platform::kErrInvalidArg);
  ASSERT_EQ(dev_->RestoreDisplayMode(), S_OK);
  EXPECT_EQ(Os().Windows().ScreenWidth(), 1024);
  EXPECT_EQ(Os().Windows().ScreenHeight(), 768);
}

TEST_F(ScreenTest, LostSurfacesFailUntilRestored) {
  // After LoseSurfaces, Lock, Blt and SetPalette all return kErrSurfaceLost until Restore is
  // called on each surface.
  hl::LoseSurfaces();
  uint8_t* bits;
  EXPECT_EQ(back_->Lock(&bits, nullptr), platform::kErrSurfaceLost);
  EXPECT_EQ(primary_->Blt(Rect{0, 0, 640, 480}, back_, Rect{0, 0, 640, 480}),
            platform::kErrSurfaceLost);
  EXPECT_EQ(primary_->SetPalette(nullptr), platform::kErrSurfaceLost);
  EXPECT_EQ(back_->Restore(), S_OK);
  EXPECT_EQ(primary_->Restore(), S_OK);
  EXPECT_EQ(back_->Lock(&bits, nullptr), S_OK);
  // A surface can be locked only once, and a Blt from a locked source also fails with E_FAIL, so
  // Unlock must come before copying.
  EXPECT_EQ(back_->Lock(&bits, nullptr), E_FAIL);  // already locked
  EXPECT_EQ(primary_->Blt(Rect{0, 0, 640, 480}, back_, Rect{0, 0, 640, 480}), E_FAIL);
  back_->Unlock();
}

TEST_F(ScreenTest, MissingDevicesFail) {
  hl::SetDevicesAvailable(false, false);
  // Presetting both outputs to a non-null value shows that a failed creation writes null into
  // them.
  platform::ScreenDevice* screen = reinterpret_cast<platform::ScreenDevice*>(1);
  platform::SoundDevice* sound = reinterpret_cast<platform::SoundDevice*>(1);
  EXPECT_EQ(Os().Screen().CreateScreenDevice(&screen), platform::kErrNoDevice);
  EXPECT_EQ(Os().Audio().CreateSoundDevice(&sound), platform::kErrNoDevice);
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(sound, nullptr);
}

}  // namespace
