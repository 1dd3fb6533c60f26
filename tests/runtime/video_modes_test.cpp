/*
 * Checks video mode switching and palette handling on a shown window. Modes are set and restored
 * through IVideoModes, and BuildPalette, ApplyPalette and ReleasePalette are called directly on
 * the Runtime object. Mode reads the real mode from the runtime's DirectDraw object, and the
 * headless platform reports the desktop size and the colour in each hardware palette slot. The
 * final test starts the platform by hand with sound unavailable.
 */
#include "runtime/resources.h"
#include "runtime/runtime_fixture.h"

namespace {

using platform::Os;
using rt::Query;
namespace hl = platform::headless;

class VideoModes : public rt::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    object = MakeWindow();
    window->Show(1);
    modes = Query<IVideoModes>(runtime, IID_IVideoModes);
  }
  void TearDown() override {
    SafeRelease(modes);
    RuntimeTest::TearDown();
  }
  // An ASSERT inside this void helper only returns from it, and a failed read leaves the caller's
  // outputs at their initial zeros.
  void Mode(int32_t* w, int32_t* h, int32_t* bits) {
    ASSERT_EQ(root->directDraw->GetDisplayMode(w, h, bits), S_OK);
  }
  StdWindow* object = nullptr;
  IVideoModes* modes = nullptr;
};

TEST_F(VideoModes, DesktopSizeAt256ColoursKeepsTheWindowInPlace) {
  int32_t w0 = 0, h0 = 0, bits0 = 0;
  Mode(&w0, &h0, &bits0);
  const Rect before = ClientRect();
  EXPECT_EQ(modes->SetVideoMode(-1, -1, 8), S_OK);  // the palette went on
  int32_t w = 0, h = 0, bits = 0;
  Mode(&w, &h, &bits);
  // A size of -1 keeps the current desktop size, so only the depth changes to 8 bits and the
  // window stays where it was.
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(ClientRect(), before);
  EXPECT_NE(root->palette, nullptr);
  EXPECT_NE(root->primarySurface, nullptr);
}

TEST_F(VideoModes, SwitchingToAModeAndBackRestoresTheResolution) {
  int32_t w0 = 0, h0 = 0, bits = 0;
  Mode(&w0, &h0, &bits);
  EXPECT_EQ(modes->SetVideoMode(640, 480, 8), S_OK);
  int32_t w = 0, h = 0;
  modes->GetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(modes->SetVideoMode(w0, h0, 8), S_OK);
  modes->GetScreenSize(&w, &h);
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
  Mode(&w, &h, &bits);
  EXPECT_EQ(bits, 8);

  EXPECT_EQ(modes->SetVideoMode(640, 480, 8), S_OK);
  // RestoreVideoMode returns a non-negative value, releases the palette and puts the desktop back
  // at the size read before any switch.
  EXPECT_GE(modes->RestoreVideoMode(), 0);
  EXPECT_EQ(root->palette, nullptr) << "the palette goes with the mode";
  EXPECT_EQ(hl::DesktopRect(), (Rect{0, 0, w0, h0}));
}

// ---------------------------------------------------------------------------
// BuildPalette over colour tables of a few sizes.
TEST_F(VideoModes, PaletteFromColourTables) {
  // The palette left untouched is a descending grey ramp: entry i holds 255 - i in each channel,
  // with flags 1.
  auto grey = [](int i) {
    uint8_t g = static_cast<uint8_t>(255 - i);
    return platform::PaletteEntry{g, g, g, 1};
  };
  auto same = [](platform::PaletteEntry a, platform::PaletteEntry b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
  };
  // Lists the raw colour table, the count of colours BuildPalette should read from it, and entries
  // to check afterwards.
  struct Case {
    const char* name;
    std::vector<uint8_t> clut;
    int32_t count;
    std::vector<std::pair<int, platform::PaletteEntry>> entries;
  } cases[] = {
      {"black, three colours, white",
       {0, 0, 0, 0xFF, 0xFF, 0xCC, 0x12, 0x34, 0x56, 0x49, 0, 0, 0xFF, 0xFF, 0xFF},
       5,
       {{0, {0xFF, 0xFF, 0xCC, 1}}, {1, {0x12, 0x34, 0x56, 1}}, {2, {0x49, 0, 0, 1}},
        {3, grey(3)}, {255, grey(255)}}},
      {"two colours copy nothing", {0, 0, 0, 0xFF, 0xFF, 0xFF}, 2, {{0, grey(0)}, {1, grey(1)}}},
      {"three colours copy the middle one", {0, 0, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF}, 3,
       {{0, {1, 2, 3, 1}}, {1, grey(1)}}},
      {"trailing bytes ignored", {0, 0, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 9, 9}, 3,
       {{0, {1, 2, 3, 1}}, {1, grey(1)}}},
      {"empty", {}, 0, {{0, grey(0)}, {94, grey(94)}}},
  };
  // The count is the number of whole triples: 15 bytes give 5, and 11 bytes give 3, with the two
  // extra bytes dropped. The first and last triples are not copied, so five colours fill entries 0
  // to 2 and leave entry 3 grey. Every case starts from the grey ramp again, since the second case
  // expects grey at entry 0 after the first one wrote there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateMemoryStream(c.clut.data(), c.clut.size(), &stream), S_OK);
    EXPECT_EQ(root->BuildPalette(stream), S_OK);
    stream->Release();
    EXPECT_EQ(root->paletteCount, c.count);
    for (const auto& [index, entry] : c.entries) {
      EXPECT_TRUE(same(root->paletteEntries[index], entry)) << "entry " << index;
    }
    // Installed: entry e shows at hardware slot e + 10.
    ASSERT_NE(root->palette, nullptr);
    platform::PaletteEntry shown = hl::SlotColour(10);
    EXPECT_EQ(shown.red, root->paletteEntries[0].red);
    EXPECT_EQ(shown.blue, root->paletteEntries[0].blue);
  }
}

TEST_F(VideoModes, NewPaletteReplacesTheOld) {
  ASSERT_EQ(root->ApplyPalette(), S_OK);
  platform::PaletteObject* first = root->palette;
  ASSERT_NE(first, nullptr);
  // Entry 5, with green 2, appears in hardware slot 15 only after ApplyPalette runs again, which
  // also creates a new palette object.
  root->paletteEntries[5] = {1, 2, 3, 1};
  ASSERT_EQ(root->ApplyPalette(), S_OK);
  EXPECT_NE(root->palette, first);
  EXPECT_EQ(hl::SlotColour(15).green, 2);
  root->ReleasePalette();
  EXPECT_EQ(root->palette, nullptr);
  root->ReleasePalette();  // twice is harmless
}

TEST_F(VideoModes, LostPrimarySurfaceIsRestoredForThePalette) {
  // ApplyPalette still succeeds and installs a palette after the headless surfaces have been lost.
  hl::LoseSurfaces();
  EXPECT_EQ(root->ApplyPalette(), S_OK);
  EXPECT_NE(root->palette, nullptr);
}

TEST(VideoModesWithoutSound, WindowOpensSilent) {
  std::string error;
  ASSERT_TRUE(hl::Start(platform::Options{}, &error)) << error;
  // Video devices are available, sound is not.
  hl::SetDevicesAvailable(true, false);
  IRuntime* runtime = nullptr;
  ASSERT_EQ(CreateRuntime(&runtime), S_OK);
  IStdWindow* window = nullptr;
  ASSERT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                    reinterpret_cast<void**>(&window)),
            S_OK);
  EXPECT_EQ(window->Create(CreateFramed, 100, 100, 640, 480, "silent", 0), S_OK);
  Runtime* root = RuntimeObject(runtime);
  EXPECT_NE(root->directDraw, nullptr);
  EXPECT_EQ(root->directSound, nullptr);
  ISoundService* sound = rt::Query<ISoundService>(runtime, IID_ISoundService);
  // Seeded with a nonzero handle so the next check can tell that a failed CreateSound leaves its
  // output alone.
  SoundBuffer buffer = reinterpret_cast<SoundBuffer>(1);
  EXPECT_EQ(sound->CreateSound(nullptr, 100, &buffer), E_FAIL);
  EXPECT_EQ(buffer, reinterpret_cast<SoundBuffer>(1)) << "out unchanged";
  sound->Release();
  // The window is destroyed and released before the runtime, and the platform is shut down last.
  window->Destroy();
  window->Release();
  runtime->Release();
  platform::Shutdown();
}

}  // namespace
