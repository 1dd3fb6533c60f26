// The display object itself: interfaces and lifetime, the nested lock, the
// dirty list and Present, mouse events and the palette.
#include <gtest/gtest.h>

#include "display/display_device.h"
#include "display/screen.h"
#include "display_world.h"
#include "platform/headless/headless.h"
#include "surface_spy.h"

namespace {

using world::DisplayWorld;
using world::SurfaceSpy;

// Every interface the display object should answer. Each one must lead back to the same IUnknown.
const Guid* const kInterfaces[] = {&IID_IUnknown,  &IID_IFrameBuffer, &IID_ISpriteBank,
                                   &IID_ICanvas,   &IID_IDisplay,     &IID_IPresenter,
                                   &IID_IEventSink, &IID_IMouse,      &IID_IPalette};

// Only the platform, the runtime and the display registration are set up, with no window or
// screen, so the bare object is tested.
class DisplayObject : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(platform::headless::Start(platform::Options{}, &error)) << error;
    ASSERT_EQ(BootstrapInit(), S_OK);
    ASSERT_TRUE(RegisterDisplayDevice(RuntimeObject(gRuntime)));
  }
  void TearDown() override { BootstrapShutdown(); }
};

TEST_F(DisplayObject, TheRuntimeMakesItOnlyOnceRegistered) {
  IRuntime* fresh = nullptr;
  ASSERT_EQ(CreateRuntime(&fresh), S_OK);
  // The non-null start value shows whether a failed call clears the output.
  void* out = reinterpret_cast<void*>(1);
  // A fresh runtime has not had the display registered, so creation fails.
  EXPECT_EQ(fresh->CreateInstance(CLSID_DisplayDevice, IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(RegisterDisplayDevice(RuntimeObject(fresh)));
  // An interface the display lacks: the object is made and gone again.
  EXPECT_EQ(fresh->CreateInstance(CLSID_DisplayDevice, IID_IRuntime, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(fresh->CreateInstance(CLSID_DisplayDevice, IID_IDisplay, &out), S_OK);
  // A count of 0 on Release shows that creation left the caller with the only reference.
  EXPECT_EQ(static_cast<IDisplay*>(out)->Release(), 0u);
  EXPECT_EQ(fresh->Release(), 0u);
}

TEST_F(DisplayObject, EveryInterfaceLeadsToTheSameIdentity) {
  IUnknown* identity = nullptr;
  ASSERT_EQ(gRuntime->CreateInstance(CLSID_DisplayDevice, IID_IUnknown,
                                     reinterpret_cast<void**>(&identity)),
            S_OK);
  for (const Guid* iid : kInterfaces) {
    IUnknown* itf = nullptr;
    ASSERT_EQ(identity->QueryInterface(*iid, reinterpret_cast<void**>(&itf)), S_OK);
    IUnknown* back = nullptr;
    // Asking any interface for IUnknown must return the pointer first obtained, and each pair is
    // released so the counts stay balanced.
    ASSERT_EQ(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, identity);
    back->Release();
    itf->Release();
  }
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(identity->QueryInterface(IID_IStdWindow, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Reaching 0 here confirms that the loop added no extra references.
  EXPECT_EQ(identity->Release(), 0u);
}

TEST_F(DisplayObject, TheLastReleaseFromAnyInterfaceDestroysIt) {
  // Created and never set up: destruction frees only the object (leak and
  // double-free checks run under the sanitizers).
  IUnknown* identity = nullptr;
  ASSERT_EQ(gRuntime->CreateInstance(CLSID_DisplayDevice, IID_IUnknown,
                                     reinterpret_cast<void**>(&identity)),
            S_OK);
  IMouse* mouse = nullptr;
  ASSERT_EQ(identity->QueryInterface(IID_IMouse, reinterpret_cast<void**>(&mouse)), S_OK);
  // Both interfaces share one count: releasing the identity leaves 1, and the mouse's release
  // destroys the object.
  EXPECT_EQ(identity->Release(), 1u);
  EXPECT_EQ(mouse->Release(), 0u);
}

TEST_F(DisplayObject, CreationWithoutMemoryFails) {
  IUnknown* out = reinterpret_cast<IUnknown*>(1);
  // Makes the next object allocation fail. It is set back to 0 afterwards so later allocations
  // succeed.
  FailNextObjectAllocs(1);
  EXPECT_EQ(CreateDisplayDeviceObject(RuntimeObject(gRuntime), &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
  FailNextObjectAllocs(0);
}

// ---------------------------------------------------------------------------
class Presenting : public DisplayWorld {
 protected:
  // The runtime's primary surface is wrapped in a spy that records blits, restores and palette
  // attachments and can inject failures.
  void SetUp() override {
    DisplayWorld::SetUp();
    primary = new SurfaceSpy(runtime->primarySurface);
    runtime->primarySurface = primary;
  }
  SurfaceSpy* primary = nullptr;
};

// Only the outermost Lock locks the surface, and only the matching outermost Unlock unlocks it.
// The inner Lock returns the same pointer and accepts a null pitch. The pitch of 640 means one
// byte per pixel with no padding.
TEST_F(Presenting, LocksNestAroundOneSurfaceLock) {
  auto* spy = new SurfaceSpy(device->backBuffer);
  device->backBuffer = spy;
  uint8_t* outer = nullptr;
  uint8_t* inner = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(gFrameBuffer->Lock(&outer, &pitch), S_OK);
  EXPECT_EQ(pitch, 640);
  ASSERT_EQ(gFrameBuffer->Lock(&inner, nullptr), S_OK);
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(spy->locks, 1);
  EXPECT_EQ(gFrameBuffer->Unlock(), S_OK);
  EXPECT_EQ(spy->unlocks, 0);  // still locked
  // Drawing inside the game's lock reuses it.
  gCanvas->PutPixel(1, 1, 9);
  EXPECT_EQ(spy->locks, 1);
  EXPECT_EQ(gFrameBuffer->Unlock(), S_OK);
  EXPECT_EQ(spy->unlocks, 1);
  // An unmatched Unlock is refused rather than unbalancing the count.
  EXPECT_TRUE(Failed(gFrameBuffer->Unlock()));
  EXPECT_EQ(spy->unlocks, 1);
}

TEST_F(Presenting, ALostBackBufferIsRestoredAndLockedAgain) {
  auto* spy = new SurfaceSpy(device->backBuffer);
  device->backBuffer = spy;
  // One surface-lost failure makes Lock restore the surface, retry and succeed, with restores
  // counted once.
  spy->lockFailures = 1;
  spy->lockFailure = platform::kErrSurfaceLost;
  uint8_t* bits = nullptr;
  EXPECT_EQ(gFrameBuffer->Lock(&bits, nullptr), S_OK);
  EXPECT_EQ(spy->restores, 1);
  EXPECT_NE(bits, nullptr);
  // Closes the lock, so the failure below starts from depth 0.
  gFrameBuffer->Unlock();

  // Any other failure is returned, with the depth unchanged.
  spy->lockFailures = 1;
  spy->lockFailure = E_FAIL;
  EXPECT_EQ(gFrameBuffer->Lock(&bits, nullptr), E_FAIL);
  EXPECT_EQ(device->lockDepth, 0);
}

// A null rectangle stands for the whole frame and replaces the list. The list holds 200 entries.
// The 201st add collapses it to the whole frame as well, and later adds append after that entry
// again.
TEST_F(Presenting, DirtyListCollapsesToTheWholeFrame) {
  const Rect small{1, 2, 3, 4};
  for (int i = 0; i < 5; ++i) gPresenter->AddDirtyRect(&small);
  gPresenter->AddDirtyRect(nullptr);
  ASSERT_EQ(device->dirty.count, 1);
  EXPECT_EQ(device->dirty.rects[0], (Rect{0, 0, 640, 480}));

  // Empties the list, so the next 200 adds are counted from 0.
  gPresenter->DiscardDirtyRects(0);
  for (int i = 0; i < 200; ++i) gPresenter->AddDirtyRect(&small);
  EXPECT_EQ(device->dirty.count, 200);
  gPresenter->AddDirtyRect(&small);  // the 201st
  ASSERT_EQ(device->dirty.count, 1);
  EXPECT_EQ(device->dirty.rects[0], (Rect{0, 0, 640, 480}));
  gPresenter->AddDirtyRect(&small);
  ASSERT_EQ(device->dirty.count, 2);
  EXPECT_EQ(device->dirty.rects[1], small);
}

// Present copies the rectangles newest first and offsets each destination by the window's client
// origin on screen. It presents exactly one frame and empties the list.
TEST_F(Presenting, CopiesInReverseOrderToTheWindowsPlaceOnScreen) {
  Point origin;
  platform::Os().Windows().ClientToScreen(device->window->handle, &origin);
  const Rect first{10, 20, 26, 36};
  const Rect second{100, 200, 108, 208};
  gPresenter->AddDirtyRect(&first);
  gPresenter->AddDirtyRect(&second);
  const int64_t frames = platform::headless::FramesPresented();
  EXPECT_EQ(gPresenter->Present(), S_OK);
  EXPECT_EQ(platform::headless::FramesPresented(), frames + 1);
  ASSERT_EQ(primary->blits.size(), 2u);
  EXPECT_EQ(primary->blits[0].src, second);
  EXPECT_EQ(primary->blits[1].src, first);
  EXPECT_EQ(primary->blits[1].dst,
            (Rect{origin.x + 10, origin.y + 20, origin.x + 26, origin.y + 36}));
  EXPECT_EQ(device->dirty.count, 0);

  // The display rectangle and the source offset move both ends.
  primary->blits.clear();
  // Both ends of the copy move. The source moves by the source offset: {10,20} plus (5,7) gives
  // {15,27}. The destination moves by the display rectangle's top left: {10,20} plus (80,60) gives
  // {90,80}, and the window origin is added on top.
  const Rect centred{80, 60, 720, 540};
  device->display.SetRect(&centred);
  gPresenter->SetSourceOffset(5, 7);
  gPresenter->AddDirtyRect(&first);
  gPresenter->Present();
  ASSERT_EQ(primary->blits.size(), 1u);
  EXPECT_EQ(primary->blits[0].src, (Rect{15, 27, 31, 43}));
  EXPECT_EQ(primary->blits[0].dst,
            (Rect{origin.x + 90, origin.y + 80, origin.x + 106, origin.y + 96}));
}

// Present with nothing dirty still counts a frame, but it copies nothing. Refresh copies the whole
// 640 x 480 frame regardless of the list, and the shown values carry the fill value at both ends.
TEST_F(Presenting, EmptyListStillWaitsAndRefreshShowsTheWholeFrame) {
  const int64_t frames = platform::headless::FramesPresented();
  gPresenter->Present();
  EXPECT_EQ(platform::headless::FramesPresented(), frames + 1);
  EXPECT_TRUE(primary->blits.empty());

  Fill(42);
  device->display.Refresh();
  ASSERT_EQ(primary->blits.size(), 1u);
  EXPECT_EQ(primary->blits[0].src, (Rect{0, 0, 640, 480}));
  const auto shown = platform::headless::FrameValues();
  ASSERT_EQ(shown.size(), 640u * 480u);
  EXPECT_EQ(shown.front(), 42);
  EXPECT_EQ(shown.back(), 42);
}

TEST_F(Presenting, DirtyRectanglesOutsideTheBufferAreCutToIt) {
  const Rect wide{-50, 470, 700, 600};
  gPresenter->AddDirtyRect(&wide);
  const Rect away{700, 0, 800, 10};
  gPresenter->AddDirtyRect(&away);
  gPresenter->Present();
  ASSERT_EQ(primary->blits.size(), 1u);
  // The wide rectangle is cut to {0,470,640,480}. The one lying wholly outside is dropped, so only
  // one blit is made.
  EXPECT_EQ(primary->blits[0].src, (Rect{0, 470, 640, 480}));
}

TEST_F(Presenting, ALostPrimaryIsRestoredAndTheCopiesGoOn) {
  const Rect a{0, 0, 8, 8}, b{8, 0, 16, 8};
  gPresenter->AddDirtyRect(&a);
  gPresenter->AddDirtyRect(&b);
  primary->bltFailures = 1;
  primary->bltFailure = platform::kErrSurfaceLost;
  // With one surface-lost failure injected, the primary is restored once and both rectangles are
  // still copied, after which the list is empty.
  EXPECT_EQ(gPresenter->Present(), S_OK);  // the status of the last copy
  EXPECT_EQ(primary->restores, 1);
  EXPECT_EQ(primary->blits.size(), 2u);
  EXPECT_EQ(device->dirty.count, 0);
}

TEST_F(Presenting, GetSizeAcceptsNullOutputs) {
  // Both outputs may be null. Otherwise the call gives the full rectangle and a width of 640.
  EXPECT_EQ(gFrameBuffer->GetSize(nullptr, nullptr), S_OK);
  Rect r;
  int32_t w = 0;
  gFrameBuffer->GetSize(&r, &w);
  EXPECT_EQ(r, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(w, 640);
}

// ---------------------------------------------------------------------------
using Palette = Presenting;

TEST_F(Palette, FrameValuesShowTheColourTable) {
  struct Case {
    int slot;
    uint8_t r, g, b;
  };
  const Case cases[] = {{10, 0xFF, 0xFF, 0xCC}, {103, 0x49, 0, 0}, {104, 0xA1, 0xA1, 0xA1},
                        {0, 0, 0, 0},           {255, 255, 255, 255}};
  // Reads the colour the headless platform shows for each frame slot after the fixture has loaded
  // GameClut. Slots 0 and 255 hold black and white.
  for (const Case& c : cases) {
    const platform::PaletteEntry e = platform::headless::SlotColour(c.slot);
    EXPECT_EQ((std::array<int, 3>{e.red, e.green, e.blue}), (std::array<int, 3>{c.r, c.g, c.b}))
        << "slot " << c.slot;
  }
  // Matches the 96 colours GameClut supplies.
  EXPECT_EQ(runtime->paletteCount, 96);
}

TEST_F(Palette, RestorePaletteDetachesThenAttachesTheRuntimesPalette) {
  // The spy records a detach, a null palette, followed by attaching the runtime's palette. The
  // slot colours survive the round trip.
  EXPECT_EQ(device->display.RestorePalette(), S_OK);
  ASSERT_EQ(primary->palettes.size(), 2u);
  EXPECT_EQ(primary->palettes[0], nullptr);
  EXPECT_EQ(primary->palettes[1], runtime->palette);
  EXPECT_EQ(platform::headless::SlotColour(10).blue, 0xCC);
}

// ---------------------------------------------------------------------------
using Mouse = DisplayWorld;

// AddRef and Release only count and never delete, so a stack instance can serve as a target. The
// count starts at 1 for its owner. OnEvent returns 7, which makes a passed-on event visible in the
// display sink's result.
struct CountingSink final : IEventSink {
  Status QueryInterface(const Guid&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  Status OnEvent(const WindowEvent*) override {
    ++events;
    return 7;
  }
  uint32_t refs = 1;
  int events = 0;
};

TEST_F(Mouse, EventsSetPositionAndButton) {
  IEventSink* sink = &device->eventSink;
  auto event = [](int32_t code, int32_t x = 0, int32_t y = 0) {
    WindowEvent e;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
  };
  const WindowEvent down = event(kEventButtonDown), move = event(kEventMouseMove, 20, 30),
                    up = event(kEventButtonUp), other = event(4, 99, 99),
                    idle = event(kEventIdle);
  // The display sink answers S_FALSE for events it handles itself.
  EXPECT_EQ(sink->OnEvent(&down), S_FALSE);
  EXPECT_EQ(gMouse->IsButtonDown(), 1);
  sink->OnEvent(&move);
  // Code 4 is ignored: the button stays down, and the position below is still (20,30), not
  // (99,99).
  sink->OnEvent(&other);
  EXPECT_EQ(gMouse->IsButtonDown(), 1);
  sink->OnEvent(&up);
  EXPECT_EQ(gMouse->IsButtonDown(), 0);
  Point p;
  gMouse->GetPosition(&p);
  EXPECT_EQ(p, (Point{20, 30}));
  EXPECT_EQ(sink->OnEvent(&idle), S_FALSE);  // no target

  CountingSink target;
  device->display.SetEventTarget(&target);
  // SetEventTarget adds a reference to the new target. Replacing the target, or clearing it with
  // null, releases the old one.
  EXPECT_EQ(target.refs, 2u);
  EXPECT_EQ(sink->OnEvent(&idle), 7);
  sink->OnEvent(&move);
  // The move event is kept by the display, so only the idle event reached the target.
  EXPECT_EQ(target.events, 1);  // only idle events are passed on
  CountingSink next;
  device->display.SetEventTarget(&next);
  EXPECT_EQ(target.refs, 1u);
  device->display.SetEventTarget(nullptr);
  EXPECT_EQ(next.refs, 1u);
}

TEST_F(Mouse, WindowEventsArriveInDisplayCoordinates) {
  const Rect centred{80, 60, 720, 540};
  // Window coordinates are shifted by the display rectangle's top left, so window point (80,60)
  // becomes display point (0,0).
  device->display.SetRect(&centred);
  WindowEvent move;
  move.code = kEventMouseMove;
  move.x = 80;
  move.y = 60;
  StdWindowObject(window)->DispatchEvent(move);
  Point p{-1, -1};
  gMouse->GetPosition(&p);
  EXPECT_EQ(p, (Point{0, 0}));
}

TEST_F(Mouse, CursorPositionConfinementAndVisibilityGoThroughTheWindow) {
  const Rect centred{80, 60, 720, 540};
  device->display.SetRect(&centred);
  Point origin;
  platform::Os().Windows().ClientToScreen(device->window->handle, &origin);

  const Point at{100, 200};
  // The display point (100,200) plus the rectangle's top left (80,60) puts the OS cursor at client
  // point (180,260).
  gMouse->SetPosition(&at);
  Point p;
  gMouse->GetPosition(&p);
  EXPECT_EQ(p, at);  // at once, before any event
  Point cursor;
  platform::Os().Input().GetCursorPos(&cursor);
  EXPECT_EQ(cursor, (Point{origin.x + 180, origin.y + 260}));

  const Rect frame{0, 0, 640, 480};
  // Confining to the display frame sets the window's clipping flag and a clip rectangle in screen
  // coordinates. That rectangle is the display rectangle moved by the window origin. A null
  // rectangle clears the flag.
  gMouse->ConfineCursor(&frame);
  StdWindow* w = device->window;
  EXPECT_TRUE(w->state & kWindowClipping);
  EXPECT_EQ(w->clipRect, (Rect{origin.x + 80, origin.y + 60, origin.x + 720, origin.y + 540}));
  gMouse->ConfineCursor(nullptr);
  EXPECT_FALSE(w->state & kWindowClipping);

  // Showing or hiding the pointer is recorded as the window's cursor-shown flag.
  gMouse->ShowPointer(0);
  EXPECT_FALSE(w->state & kWindowCursorShown);
  gMouse->ShowPointer(1);
  EXPECT_TRUE(w->state & kWindowCursorShown);
}

}  // namespace
