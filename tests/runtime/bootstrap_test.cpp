#include "runtime/runtime_fixture.h"

namespace {

// Platform objects that write their release into a shared log.
std::vector<std::string> gLog;

// Its 256 entries stay zero. The test uses only the log line from its destructor.
class LoggedPalette final : public platform::PaletteObject {
 public:
  ~LoggedPalette() override { gLog.push_back("palette"); }
  const platform::PaletteEntry* Entries() const override { return entries_; }

 private:
  platform::PaletteEntry entries_[256] = {};
};

// Reports a size of 1 by 1 and refuses Lock. SetPalette logs "attach" or "detach" depending on
// whether the pointer is null, so the log shows the palette being detached before it is destroyed.
class LoggedSurface final : public platform::Surface {
 public:
  ~LoggedSurface() override { gLog.push_back("primary surface"); }
  int32_t Width() const override { return 1; }
  int32_t Height() const override { return 1; }
  int32_t Lock(uint8_t**, int32_t*) override { return E_FAIL; }
  int32_t Unlock() override { return S_OK; }
  int32_t Restore() override { return S_OK; }
  int32_t Blt(const Rect&, Surface*, const Rect&) override { return S_OK; }
  int32_t SetPalette(platform::PaletteObject* palette) override {
    gLog.push_back(palette ? "attach palette" : "detach palette");
    return S_OK;
  }
  int32_t SetClipper(platform::Clipper*) override { return S_OK; }
};

// All of its creation calls fail, so nothing can be built from it. The test uses only the line its
// destructor logs.
class LoggedScreen final : public platform::ScreenDevice {
 public:
  ~LoggedScreen() override { gLog.push_back("screen device"); }
  int32_t SetCooperativeLevel(platform::WindowHandle, uint32_t) override { return 0; }
  int32_t GetDisplayMode(int32_t*, int32_t*, int32_t*) override { return E_FAIL; }
  int32_t SetDisplayMode(int32_t, int32_t, int32_t) override { return E_FAIL; }
  int32_t RestoreDisplayMode() override { return 0; }
  int32_t CreatePrimarySurface(platform::Surface**) override { return E_FAIL; }
  int32_t CreateSurface(int32_t, int32_t, platform::Surface**) override {
    return E_FAIL;
  }
  int32_t CreatePalette(const platform::PaletteEntry*, platform::PaletteObject**) override {
    return E_FAIL;
  }
  int32_t CreateClipper(platform::Clipper**) override { return E_FAIL; }
  int32_t WaitForBlank() override { return 0; }
  void Flush() override {}
};

class LoggedSound final : public platform::SoundDevice {
 public:
  ~LoggedSound() override { gLog.push_back("sound device"); }
  int32_t SetCooperativeLevel(platform::WindowHandle, uint32_t) override { return 0; }
  int32_t CreateBuffer(uint32_t, platform::SoundBufferObject**) override {
    return E_FAIL;
  }
};

// Has no Runtime of its own, so each test calls BootstrapInit itself.
class Bootstrap : public rt::HeadlessTest {};

TEST_F(Bootstrap, FiveGlobalsHoldFiveReferences) {
  ASSERT_EQ(BootstrapInit(), S_OK);
  Runtime* root = RuntimeObject(gRuntime);
  // Five globals give five references. Each query below returns the same pointer that was queried
  // and adds one, bringing the count to 9. Four Releases then bring it back to 5.
  EXPECT_EQ(root->refCount, 5);
  EXPECT_EQ(rt::Query<IUnknown>(gMalloc, IID_IMalloc), gMalloc);
  EXPECT_EQ(rt::Query<IUnknown>(gResourceLoader, IID_IResourceLoader), gResourceLoader);
  EXPECT_EQ(rt::Query<IUnknown>(gApplication, IID_IApplication), gApplication);
  EXPECT_EQ(rt::Query<IUnknown>(gSoundService, IID_ISoundService), gSoundService);
  EXPECT_EQ(root->refCount, 9);
  for (int i = 0; i < 4; ++i) gRuntime->Release();

  // The Runtime is in the quit-clear, active state, with no devices yet.
  EXPECT_EQ(root->flags, kRuntimeActive);
  EXPECT_EQ(root->directDraw, nullptr);
  EXPECT_EQ(root->directSound, nullptr);

  // Shutdown releases every global and sets each to null.
  BootstrapShutdown();
  EXPECT_EQ(gRuntime, nullptr);
  EXPECT_EQ(gMalloc, nullptr);
  EXPECT_EQ(gResourceLoader, nullptr);
  EXPECT_EQ(gApplication, nullptr);
  EXPECT_EQ(gSoundService, nullptr);
}

TEST_F(Bootstrap, DestructionReleasesTheDevicesInOrderAndFreesTheClass) {
  ASSERT_EQ(BootstrapInit(), S_OK);
  Runtime* root = RuntimeObject(gRuntime);
  // The device slots are filled directly with logged objects. The Runtime destroys them at
  // shutdown, as the log shows.
  root->directDraw = new LoggedScreen;
  root->primarySurface = new LoggedSurface;
  root->palette = new LoggedPalette;
  root->directSound = new LoggedSound;
  // The log is cleared so that only the entries written during shutdown are compared.
  gLog.clear();

  // While the Runtime lives, its window class is taken.
  auto proc = [](platform::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
    return 0;
  };
  // RegisterWindowClass returns 0 to show the name was refused.
  EXPECT_EQ(platform::Os().Windows().RegisterWindowClass("StdWnd", proc, nullptr), 0);

  BootstrapShutdown();
  // The sound device goes first. The palette is detached from the primary surface before it is
  // destroyed, and the screen device goes last.
  const std::vector<std::string> expected = {"sound device", "detach palette", "palette",
                                             "primary surface", "screen device"};
  EXPECT_EQ(gLog, expected);
  platform::ClassAtom atom = platform::Os().Windows().RegisterWindowClass("StdWnd", proc, nullptr);
  EXPECT_NE(atom, 0) << "the class is unregistered with the Runtime";
}

TEST_F(Bootstrap, FailedCreationStopsTheModule) {
  // A count of 1 makes the next object allocation fail, and Init reports E_OUTOFMEMORY without
  // leaving a Runtime. The call with 0 clears the setting so later tests are not affected.
  FailNextObjectAllocs(1);
  EXPECT_EQ(BootstrapInit(), E_OUTOFMEMORY);
  FailNextObjectAllocs(0);
  EXPECT_EQ(gRuntime, nullptr);
}

}  // namespace
