// The SDL backend against a real X display. These run from the sdl_smoke
// test under Xvfb (ZT_SDL_LIVE=1); elsewhere they are skipped, so a
// developer's desktop does not get windows popping up during ctest.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace platform {
namespace {

// A global because RecordingProc is a plain function pointer; SetUp clears it for each test.
std::vector<Message> gSeen;

// Records every message before the default handling; posting quit on destroy is what later makes
// GetMessage return false in the close test.
intptr_t RecordingProc(WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  gSeen.push_back({w, msg, wp, lp});
  if (msg == kMsgDestroy) Os().PostQuitMessage(0);
  return Os().DefWindowProc(w, msg, wp, lp);
}

// Holds 3 bytes per pixel, row by row; At packs one into 0xRRGGBB, so pure red reads 0xFF0000.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

// Saves the window as PNG in the temp directory and reloads it as forced RGB; if loading fails the
// picture is 0 by 0, so the size asserts fail. ZT_SDL_KEEP keeps the file.
Picture Capture(const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::string error;
  EXPECT_TRUE(sdl::CaptureWindowPng(path, &error)) << error;
  Picture pic;
  int n = 0;
  uint8_t* data = stbi_load(path.c_str(), &pic.width, &pic.height, &n, 3);
  if (data) {
    pic.rgb.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 3);
    stbi_image_free(data);
  }
  if (!std::getenv("ZT_SDL_KEEP")) std::filesystem::remove(path);
  return pic;
}

class SdlLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
    // The dummy driver lets the sound test run without a real device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(Init(Options{}, &error)) << error;
    // Set only after Init succeeds, so TearDown calls Shutdown only then.
    started = true;
    gSeen.clear();
    atom = Os().RegisterWindowClass("StdWnd", &RecordingProc, nullptr);
    ASSERT_NE(atom, 0);
    window = Os().CreateWindow(0, atom, "live", kStyleCaption, 100, 100, 640, 480);
    ASSERT_NE(window, 0u);
    Os().ShowWindow(window, kShowShow);
    ASSERT_EQ(Os().CreateScreenDevice(&device), kOk);
    ASSERT_EQ(device->CreatePrimarySurface(&primary), kOk);
    ASSERT_EQ(device->CreateSurface(640, 480, &back), kOk);
    ASSERT_EQ(device->CreateClipper(&clipper), kOk);
    clipper->SetWindow(window);
    primary->SetClipper(clipper);
    PaletteEntry entries[256] = {};
    entries[0] = {255, 0, 0, 1};  // slot 10
    entries[1] = {0, 0, 255, 1};  // slot 11
    ASSERT_EQ(device->CreatePalette(entries, &palette), kOk);
    primary->SetPalette(palette);
    // Left half slot 10, right half slot 11, top-left pixel white.
    uint8_t* bits = nullptr;
    ASSERT_EQ(back->Lock(&bits, nullptr), kOk);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) bits[y * 640 + x] = x < 320 ? 10 : 11;
    // The window test expects this pixel white although entries[255] is left zero.
    bits[0] = 255;
    back->Unlock();
  }
  // Each pointer is checked because SetUp can stop at any assert, leaving later objects null.
  void TearDown() override {
    if (back) back->Release();
    if (primary) primary->Release();
    if (palette) palette->Release();
    if (clipper) clipper->Release();
    if (device) device->Release();
    if (started) Shutdown();
  }
  // Copies the whole back surface to the primary at the window's client origin in screen
  // coordinates, then flushes it out.
  void Present() {
    device->WaitForVerticalBlank();
    Point origin;
    Os().ClientToScreen(window, &origin);
    primary->Blt({origin.x, origin.y, origin.x + 640, origin.y + 480}, back, {0, 0, 640, 480});
    device->Flush();
  }
  // Pumps until a message of this kind is seen (or about two seconds pass).
  bool PumpUntil(uint32_t kind, Message* out) {
    for (int i = 0; i < 2000; ++i) {
      Message m;
      while (Os().PeekMessage(&m)) {
        Os().DispatchMessage(m);
        // Returns right after dispatching the match; later messages stay queued.
        if (m.message == kind) {
          *out = m;
          return true;
        }
      }
    }
    return false;
  }

  bool started = false;
  ClassAtom atom = 0;
  WindowHandle window = 0;
  ScreenDevice* device = nullptr;
  Surface* primary = nullptr;
  Surface* back = nullptr;
  Clipper* clipper = nullptr;
  PaletteObject* palette = nullptr;
};

TEST_F(SdlLiveTest, WindowShowsTheFrameThroughThePalette) {
  // The first recorded message is the size, with 640 and 480 packed into lParam.
  EXPECT_EQ(gSeen.front().message, kMsgSize);
  EXPECT_EQ(gSeen.front().lParam, PackPoint(640, 480));
  Rect client;
  ASSERT_TRUE(Os().GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 480}));
  Present();
  Picture pic = Capture("zt_sdl_windowed.png");
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 480);
  EXPECT_EQ(pic.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.At(1, 0), 0xFF0000u);
  EXPECT_EQ(pic.At(319, 479), 0xFF0000u);
  EXPECT_EQ(pic.At(320, 0), 0x0000FFu);
  EXPECT_EQ(pic.At(639, 479), 0x0000FFu);
}

TEST_F(SdlLiveTest, StretchedModeScalesTheScreenToTheMonitor) {
  int32_t desktopW = Os().ScreenWidth(), desktopH = Os().ScreenHeight();
  ASSERT_EQ(device->SetDisplayMode(640, 480, 8), kOk);
  EXPECT_EQ(Os().ScreenWidth(), 640);
  EXPECT_EQ(Os().ScreenHeight(), 480);
  Os().SetWindowStyle(window, 0);
  Os().SetWindowPos(window, 0, 0, 640, 480, kPosShowWindow);
  // Fill the monitor with the aspect kept; nearest-neighbour keeps the
  // colours pure.
  int vw = desktopW * 480 <= desktopH * 640 ? desktopW : desktopH * 640 / 480;
  int vh = vw * 480 / 640;
  // For a 1920x1080 desktop: 1920*480 > 1080*640, so vw = 1440, vh = 1080, x0 = 240, y0 = 0,
  // leaving side bars only.
  int x0 = (desktopW - vw) / 2, y0 = (desktopH - vh) / 2;
  // As the game does: frames with the messages pumped in between, while the
  // window system carries out the switch (on a busy machine that can take a
  // while; the window shows the new size once it is done).
  Picture pic;
  for (int attempt = 0; attempt < 20; ++attempt) {
    for (int i = 0; i < 10; ++i) {
      Message m;
      while (Os().PeekMessage(&m)) Os().DispatchMessage(m);
      Present();
    }
    pic = Capture("zt_sdl_stretched.png");
    // Stops early once the capture is the desktop's size and the right half is no longer black,
    // that is, the switch has finished.
    if (pic.width == desktopW && pic.height == desktopH && pic.At(x0 + vw - 2, y0 + vh / 2) != 0)
      break;
  }
  ASSERT_EQ(pic.width, desktopW);
  ASSERT_EQ(pic.height, desktopH);
  // Probes one pixel inside each edge of the picture, at mid height.
  EXPECT_EQ(pic.At(x0 + 1, y0 + vh / 2), 0xFF0000u);
  EXPECT_EQ(pic.At(x0 + vw - 2, y0 + vh / 2), 0x0000FFu);
  EXPECT_EQ(pic.At(x0, y0), 0xFFFFFFu);
  // Bars exist only when the aspect leaves space; each bar is checked only then.
  if (y0 > 0) {
    EXPECT_EQ(pic.At(desktopW / 2, y0 - 1), 0x000000u);  // bar
  }
  if (x0 > 0) {
    EXPECT_EQ(pic.At(x0 - 1, desktopH / 2), 0x000000u);
  }

  // The pointer put on a screen pixel comes back as that client point.
  ASSERT_TRUE(Os().SetCursorPos(320, 240));
  Message m;
  ASSERT_TRUE(PumpUntil(kMsgMouseMove, &m));
  // The mouse message gives client coordinates in the 640x480 mode, matching the screen point set
  // above.
  EXPECT_EQ(LowWord(m.lParam), 320);
  EXPECT_EQ(HighWord(m.lParam), 240);

  ASSERT_EQ(device->RestoreDisplayMode(), kOk);
  EXPECT_EQ(Os().ScreenWidth(), desktopW);
}

TEST_F(SdlLiveTest, CloseRequestDestroysTheWindowAndQuits) {
  Present();
  // The close request comes back as kMsgClose; the default handling then destroys the window and
  // RecordingProc posts quit.
  Os().RequestClose();
  Message m;
  ASSERT_TRUE(PumpUntil(kMsgClose, &m));
  EXPECT_EQ(m.window, window);
  bool sawDestroy = false;
  for (const Message& s : gSeen) sawDestroy |= s.message == kMsgDestroy;
  EXPECT_TRUE(sawDestroy);
  EXPECT_FALSE(Os().IsWindowVisible(window));
  EXPECT_FALSE(Os().GetMessage(&m));  // the quit message
  EXPECT_EQ(m.message, kMsgQuit);
  window = 0;
}

TEST_F(SdlLiveTest, SoundPlaysOnTheDummyDevice) {
  SoundDevice* sound = nullptr;
  ASSERT_EQ(Os().CreateSoundDevice(&sound), kOk);
  SoundBufferObject* buffer = nullptr;
  ASSERT_EQ(sound->CreateBuffer(44100, &buffer), kOk);
  void *a = nullptr, *b = nullptr;
  uint32_t an = 0, bn = 0;
  // 1000 bytes from 44000 in a 44100-byte buffer wrap: 100 at the end in a, the other 900 from the
  // start in b.
  ASSERT_EQ(buffer->Lock(44000, 1000, &a, &an, &b, &bn), kOk);
  EXPECT_EQ(an, 100u);
  EXPECT_EQ(bn, 900u);
  EXPECT_NE(b, nullptr);
  ASSERT_EQ(buffer->Unlock(a, an, b, bn), kOk);
  ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
  uint32_t play = 0, write = 0;
  // Waits up to 200 vertical blanks for the play position to move off 0.
  for (int i = 0; i < 200 && play == 0; ++i) {
    device->WaitForVerticalBlank();
    buffer->GetCurrentPosition(&play, &write);
  }
  EXPECT_GT(play, 0u);
  EXPECT_EQ(buffer->Stop(), kOk);
  buffer->Release();
  sound->Release();
}

}  // namespace
}  // namespace platform
