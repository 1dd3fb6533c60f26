// A running display for the tests: the headless platform, the runtime, a
// shown main window and the screen module's display with the test font and
// the game's colour table installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_device.h"
#include "display/screen.h"
#include "platform/headless/headless.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"
#include "runtime/std_window.h"
#include "support/display_fixtures.h"

namespace world {

// The game's 96 colours, RRGGBB.
inline std::vector<uint8_t> GameClut() {
  static const uint32_t kColours[96] = {
      0x000000, 0xFFFFCC, 0xFFFF00, 0xFFCC00, 0xFF99FF, 0xFF9900, 0xFF66FF, 0xFF6600,
      0xFF3300, 0xFF00CC, 0xFF0000, 0xCCFFFF, 0xCC99FF, 0xCC33CC, 0xCC00FF, 0xCC00CC,
      0xCC0000, 0x99FFFF, 0x9999FF, 0x9966FF, 0x9933FF, 0x9900FF, 0x990066, 0x6666FF,
      0x6633FF, 0x660099, 0x660066, 0x0099FF, 0x0066FF, 0x006600, 0x0033FF, 0x0000FF,
      0x000066, 0xEE0000, 0xDD0000, 0x880000, 0x770000, 0x00EE00, 0x00BB00, 0x00AA00,
      0x008800, 0x007700, 0x005500, 0x004400, 0x0000DD, 0x000088, 0xEEEEEE, 0xDDDDDD,
      0xBBBBBB, 0xAAAAAA, 0x888888, 0x777777, 0x555555, 0x222222, 0x111111, 0xFFFF00,
      0xFF6600, 0xFF0000, 0xCC00FF, 0x660066, 0x33FFFF, 0x0000EE, 0x00EE00, 0x007700,
      0x000077, 0xAAAAAA, 0x555555, 0xFF00FF, 0xF801FC, 0xF102F8, 0xEA03F4, 0xE304F0,
      0xDB05EC, 0xD406E8, 0xCD07E5, 0xC608E1, 0xBE09DD, 0xB70AD9, 0xB00BD5, 0xA90CD1,
      0xA10DCD, 0x9A0ECA, 0x930FC6, 0x8C10C2, 0x8411BE, 0x7D12BA, 0x7613B6, 0xFF0000,
      0xE50000, 0xCB0000, 0xB10000, 0x970000, 0x7D0000, 0x630000, 0x490000, 0xFFFFFF};
  std::vector<uint8_t> out;
  for (uint32_t c : kColours) {
    // Each colour is split into red, green and blue bytes in that order, so 96 colours make 288
    // bytes.
    out.push_back(uint8_t(c >> 16));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c));
  }
  return out;
}

inline IMalloc* RuntimeAllocator() {
  IMalloc* m = nullptr;
  // QueryInterface returns a counted reference that the caller must release, as UseTestFont does.
  gRuntime->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&m));
  return m;
}

// SetUp starts the headless platform before BootstrapInit, creates and shows a 640 x 480 window,
// and only then runs ScreenInit. The device is reached through gCanvas, and the test font and
// GameClut palette are installed last. TearDown undoes these steps in reverse order.
class DisplayWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(platform::headless::Start(platform::Options{}, &error)) << error;
    ASSERT_EQ(BootstrapInit(), S_OK);
    ASSERT_EQ(gRuntime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                       reinterpret_cast<void**>(&window)),
              S_OK);
    ASSERT_EQ(window->Create(CreateFramed, 100, 100, 640, 480, "display test", 1), S_OK);
    window->Show(1);
    runtime = RuntimeObject(gRuntime);
    ASSERT_EQ(ScreenInit(), S_OK);
    device = DisplayDeviceOf(gCanvas);
    ASSERT_NE(device, nullptr);
    UseTestFont();
    auto* clut = fixtures::MakeStream(GameClut());
    IPalette* palette = nullptr;
    // The palette interface and the colour stream are released once LoadPalette has returned.
    gCanvas->QueryInterface(IID_IPalette, reinterpret_cast<void**>(&palette));
    palette->LoadPalette(clut);
    palette->Release();
    clut->Release();
  }

  void TearDown() override {
    // Cleared first, so the table does not keep pointing at bitmap bytes owned by the test
    // fixtures as they end.
    OverrideResourceTable(nullptr, 0);
    ScreenShutdown();
    if (window) {
      window->Destroy();
      SafeRelease(window);
    }
    BootstrapShutdown();
  }

  void UseTestFont() {
    IMalloc* m = RuntimeAllocator();
    auto* stream = fixtures::MakeStream(fixtures::BuildFont(fixtures::TestFontShape()));
    // Replaces the device's font with one built from the test glyph shapes. Every text test
    // depends on its metrics.
    device->UseFontStream(m, stream);
    stream->Release();
    m->Release();
  }

  // The back buffer as it stands (frame values, row by row).
  std::vector<uint8_t> Frame() {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(gFrameBuffer->Lock(&bits, &pitch), S_OK);
    std::vector<uint8_t> out(640 * 480);
    // Rows are copied one at a time because pitch may exceed 640. The nested lock also lets Frame
    // run inside a lock the test already holds.
    for (int y = 0; y < 480; ++y) std::memcpy(&out[y * 640], bits + y * pitch, 640);
    gFrameBuffer->Unlock();
    return out;
  }
  // Each call locks the buffer and copies the whole frame.
  uint8_t Pixel(int x, int y) { return Frame()[y * 640 + x]; }

  void Fill(uint8_t value) {
    Rect all{0, 0, 640, 480};
    gCanvas->FillBox(&all, value);
  }

  // Loads a sprite bank built in memory.
  void LoadBank(int size, std::vector<uint8_t> bytes, int capacity = 100) {
    // The bank must be allocated with its capacity and sprite size before LoadBank fills it.
    gSpriteBank->AllocateBank(capacity, size);
    auto* stream = fixtures::MakeStream(std::move(bytes));
    // A failing ASSERT here returns only from this helper. The calling test keeps running.
    ASSERT_EQ(gSpriteBank->LoadBank(stream, size), S_OK);
    stream->Release();
  }

  // Holds a counted reference, which TearDown destroys and releases.
  IStdWindow* window = nullptr;
  // Both are plain pointers that the fixture never releases.
  Runtime* runtime = nullptr;
  DisplayDevice* device = nullptr;
};

}  // namespace world
