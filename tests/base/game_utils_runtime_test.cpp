/*
 * Tests game utilities that need a Runtime over the headless platform: the tick clock read against
 * the platform clock, copying a resource through gMalloc, and opening and closing the main window.
 * Each test starts the platform and then the bootstrap, and tears them down in the reverse order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/fake_malloc.h"
#include "base/game_utils.h"
#include "frontend/main_window.h"
#include "platform/headless/headless.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"
#include "runtime/std_window.h"

namespace {

// ---------------------------------------------------------------------------
// With the headless platform and a Runtime.
class WithRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(platform::headless::Start(platform::Options{}, &error)) << error;
    ASSERT_EQ(BootstrapInit(), S_OK);
  }
  void TearDown() override {
    BootstrapShutdown();
    platform::Shutdown();
  }
};

// Ticks are milliseconds * 16 / 1000. So 1000 ms gives 16 ticks and 450000 ms gives 7200 ticks.
// The differences are measured from a start value, so they don't depend on where the clock began.
TEST_F(WithRuntime, GameTicksFollowThePlatformClock) {
  uint32_t start = GameTicks();
  platform::headless::AdvanceClock(1000);
  EXPECT_EQ(GameTicks() - start, 16u);
  uint32_t before = GameTicks();
  platform::headless::AdvanceClock(450000);
  EXPECT_EQ(GameTicks() - before, 7200u);
}

// The one-entry table holds only id 1000. A successful load takes one block from the fake
// allocator, and FreeResourceBytes hands it back, bringing live to 0.
TEST_F(WithRuntime, LoadResourceBytesCopiesTheResourceOrAllocatesNothing) {
  static const uint8_t kSample[] = {128, 130, 126, 128, 129};
  static const ResourceEntry kTable[] = {{"SNDX", 1000, kSample, 5}};
  OverrideResourceTable(kTable, 1);
  test::FakeMalloc fake;
  IMalloc* real = gMalloc;
  gMalloc = &fake;

  uint8_t* block = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(LoadResourceBytes(kTypeSNDX, 1000, &block, &size), S_OK);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(block, kSample, 5), 0);
  FreeResourceBytes(block);
  EXPECT_EQ(fake.live, 0);

  // Missing: a failure, and the outputs and the allocator untouched.
  block = reinterpret_cast<uint8_t*>(1);
  // The block is set to 1 and the size to 77 as markers, so the checks can tell that a failed load
  // leaves both outputs as they were.
  size = 77;
  EXPECT_EQ(LoadResourceBytes(kTypeSNDX, 1001, &block, &size), E_FAIL);
  EXPECT_EQ(block, reinterpret_cast<uint8_t*>(1));
  EXPECT_EQ(size, 77u);
  EXPECT_EQ(fake.live, 0);

  // No memory for the copy.
  fake.fail = true;
  // With fail set, Alloc returns null and the load reports E_OUTOFMEMORY, still leaving the block
  // marker alone.
  EXPECT_EQ(LoadResourceBytes(kTypeSNDX, 1000, &block, &size), E_OUTOFMEMORY);
  EXPECT_EQ(block, reinterpret_cast<uint8_t*>(1));

  // The real allocator and resource table are put back by hand, because this fixture only restarts
  // the platform and the bootstrap.
  gMalloc = real;
  OverrideResourceTable(nullptr, 0);
}

// Checks the window's title, its 640x480 client area, its outer corner at 100,100, an 8-bit
// display mode matching the desktop rectangle, and a created palette. It then checks that shutdown
// clears the window pointer, the window count and the palette.
TEST_F(WithRuntime, MainWindowModuleOpensAndClosesTheWindow) {
  ASSERT_EQ(MainWindowInit(), S_OK);
  ASSERT_NE(gMainWindow, nullptr);
  StdWindow* w = StdWindowObject(gMainWindow);
  Runtime* root = RuntimeObject(gRuntime);
  char title[64];
  gMainWindow->GetTitle(title, sizeof title);
  EXPECT_STREQ(title, "Zentrova");
  Rect client;
  gMainWindow->GetClientScreenRect(&client);
  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480);
  Rect outer;
  platform::Os().Windows().GetWindowRect(w->handle, &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 100);
  int32_t width = 0, height = 0, bits = 0;
  root->directDraw->GetDisplayMode(&width, &height, &bits);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(platform::headless::DesktopRect(), (Rect{0, 0, width, height}));
  EXPECT_NE(root->palette, nullptr);

  MainWindowShutdown();
  EXPECT_EQ(gMainWindow, nullptr);
  EXPECT_EQ(root->windowCount, 0);
  EXPECT_EQ(root->palette, nullptr);
}

}  // namespace
