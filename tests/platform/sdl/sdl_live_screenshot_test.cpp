// The screenshot keys in a real window: what they write, and that nobody
// else hears them. These run from sdl_smoke under Xvfb (ZT_SDL_LIVE=1).
#include "sdl_live_fixture.h"
#include "sdl_push_key.h"

#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/e2e.h"

namespace platform::live {
namespace {

namespace fs = std::filesystem;

constexpr PaletteEntry kColours[4] = {{200, 0, 0, 0}, {0, 150, 0, 0}, {0, 0, 250, 0},
                                      {90, 80, 70, 0}};

// Slot of each frame pixel: a checkerboard of four palette colours, white in
// the top left corner, so a picture shifted or cut by one pixel differs.
uint8_t SlotAt(int x, int y) {
  if (x == 0 && y == 0) return 255;
  return static_cast<uint8_t>(10 + (x / 16 + y / 16 * 3) % 4);
}

std::vector<uint8_t> ExpectedRgb() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t slot = SlotAt(x, y);
      PaletteEntry e = slot == 255 ? PaletteEntry{255, 255, 255, 0} : kColours[slot - 10];
      rgb.insert(rgb.end(), {e.red, e.green, e.blue});
    }
  }
  return rgb;
}

std::vector<uint8_t> Decode(const fs::path& path) {
  int w = 0, h = 0, n = 0;
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  std::vector<uint8_t> rgb;
  if (data && w == 640 && h == 480) rgb.assign(data, data + 640 * 480 * 3);
  if (data) stbi_image_free(data);
  return rgb;
}

bool IsKeyMessage(const Message& m) {
  return m.message == kMsgKeyDown || m.message == kMsgKeyUp || m.message == kMsgSysKeyDown ||
         m.message == kMsgSysKeyUp;
}

// The window's client area is larger than the frame, which the program puts
// off its top left corner, as the window layer centres it in full screen.
class SdlLiveScreenshot : public SdlLiveWindow {
 protected:
  void SetUp() override {
    if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Options o = LiveOptions();
    o.port.screenshotDir = ShotDir();
    Start(o);
    ASSERT_TRUE(Os().Windows().SetWindowPos(window, 100, 100, 800, 600, 0));
    ASSERT_EQ(device->CreatePrimarySurface(&primary), S_OK);
    ASSERT_EQ(device->CreateSurface(640, 480, &back), S_OK);
    ASSERT_EQ(device->CreateClipper(&clipper), S_OK);
    clipper->SetWindow(window);
    primary->SetClipper(clipper);
    PaletteEntry entries[256] = {};
    std::copy(std::begin(kColours), std::end(kColours), entries);
    ASSERT_EQ(device->CreatePalette(entries, &palette), S_OK);
    primary->SetPalette(palette);
    uint8_t* bits = nullptr;
    ASSERT_EQ(back->Lock(&bits, nullptr), S_OK);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) bits[y * 640 + x] = SlotAt(x, y);
    back->Unlock();
  }
  void TearDown() override {
    for (RefCounted* o : std::initializer_list<RefCounted*>{back, primary, palette, clipper})
      if (o) o->Release();
    SdlLiveWindow::TearDown();
  }
  virtual std::string ShotDir() { return dir.File("shots"); }

  void Present() {
    device->WaitForVerticalBlank();
    Point origin{80, 60};
    Os().Windows().ClientToScreen(window, &origin);
    primary->Blt({origin.x, origin.y, origin.x + 640, origin.y + 480}, back, {0, 0, 640, 480});
    device->Flush();
  }
  // What the program's loop gets until nothing more comes (each empty poll
  // waits a little for events): however slow the machine, every event
  // pushed so far has been turned into messages by then.
  std::vector<Message> Take() {
    std::vector<Message> got;
    Message m;
    for (int idle = 0; idle < 3;) {
      if (!Os().Queue().PeekMessage(&m)) {
        ++idle;
        continue;
      }
      idle = 0;
      got.push_back(m);
      Os().Windows().DispatchMessage(m);
    }
    return got;
  }
  std::vector<fs::path> Shots() {
    std::vector<fs::path> out;
    if (fs::is_directory(dir.File("shots")))
      for (const auto& f : fs::directory_iterator(dir.File("shots"))) out.push_back(f.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  e2e::TempDir dir;
  Surface* primary = nullptr;
  Surface* back = nullptr;
  Clipper* clipper = nullptr;
  PaletteObject* palette = nullptr;
};

TEST_F(SdlLiveScreenshot, BothKeysWriteTheFrameAndNeitherReachesTheProgram) {
  Present();
  PushKey(SDL_SCANCODE_F12, true);
  PushKey(SDL_SCANCODE_F12, false);
  PushKey(SDL_SCANCODE_F11, true);  // an ordinary key, heard as usual
  PushKey(SDL_SCANCODE_F11, false);
  PushKey(SDL_SCANCODE_PRINTSCREEN, true);  // still held below
  std::vector<Message> got = Take();

  std::vector<int> keys;
  for (const Message& m : got)
    if (IsKeyMessage(m)) keys.push_back(static_cast<int>(m.wParam));
  EXPECT_EQ(keys, (std::vector<int>{122, 122}));
  uint8_t state[256];
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[44], 0);
  EXPECT_EQ(state[123], 0);

  std::vector<fs::path> shots = Shots();
  ASSERT_EQ(shots.size(), 2u);
  const std::vector<uint8_t> expected = ExpectedRgb();
  for (const fs::path& shot : shots) {
    EXPECT_EQ(shot.filename().string().rfind("zentrova-", 0), 0u) << shot;
    EXPECT_TRUE(Decode(shot) == expected) << shot << " is not the frame";
  }
}

TEST_F(SdlLiveScreenshot, AMessageBoxIsLeftOutAndKeepsNoKeyForTheProgram) {
  Present();
  PushKey(SDL_SCANCODE_F12, true);
  PushKey(SDL_SCANCODE_F12, false);
  PushKey(SDL_SCANCODE_F11, true);
  PushKey(SDL_SCANCODE_F11, false);
  // The box's own loop takes the events.
  Os().Dialogs().ShowMessageBoxFor(window, "Saving the record", "Zentrova", kBoxOk, 400);
  std::vector<fs::path> shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(Decode(shots[0]) == ExpectedRgb()) << "the box or something else is in the picture";
  // Keys pressed over a box reach no window; the snapshot still shows a
  // quick tap once, but never the screenshot key's.
  uint8_t state[256];
  Os().Input().GetKeyboardState(state);
  EXPECT_EQ(state[122], 0x80);
  EXPECT_EQ(state[123], 0);
  std::vector<Message> got = Take();
  EXPECT_FALSE(std::any_of(got.begin(), got.end(), IsKeyMessage));
}

class SdlLiveScreenshotNowhere : public SdlLiveScreenshot {
 protected:
  // A folder inside a regular file: no user, root included, can make it.
  std::string ShotDir() override {
    std::ofstream(dir.File("file")) << "x";
    return dir.File("file/shots");
  }
};

TEST_F(SdlLiveScreenshotNowhere, AFolderThatCannotBeMadeIsOneLineAndPlayGoesOn) {
  Present();
  testing::internal::CaptureStderr();
  PushKey(SDL_SCANCODE_F12, true);
  PushKey(SDL_SCANCODE_F12, false);
  PushKey(SDL_SCANCODE_F11, true);
  std::vector<Message> got = Take();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("zentrova: screenshot not saved: cannot make ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const Message& m) {
    return m.message == kMsgKeyDown && m.wParam == 122;
  }));
}

}  // namespace
}  // namespace platform::live
