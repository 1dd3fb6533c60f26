/*
 * Drives StdWindow through its IStdWindow interface and through messages sent to its handle. The
 * checks cover client geometry, styles and running modes, display attachment, mouse forwarding,
 * cursor confinement and erasing, all read back from the headless platform. SetUp keeps the window
 * that MakeWindow created as object. Attach goes through IDisplayHost, and AttachRealDisplay
 * registers, creates, sizes and attaches the real display device. Send delivers a message
 * synchronously, while Style, HasCaption and Screen read state from the window and the headless
 * desktop.
 */
#include <cstring>

#include "display/display_device.h"
#include "runtime/runtime_fixture.h"

namespace {

using platform::Os;
using rt::FakeDisplay;
using rt::Query;
namespace hl = platform::headless;

class Window : public rt::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    object = MakeWindow();
  }
  Status Attach(IDisplay* display) {
    // The host interface is queried for each call and released right after, so the returned status
    // is AttachDisplay's own and no extra reference stays behind.
    IDisplayHost* host = Query<IDisplayHost>(window, IID_IDisplayHost);
    Status status = host->AttachDisplay(display);
    host->Release();
    return status;
  }
  // The real display object over the 640 x 480 frame, attached to the window.
  void AttachRealDisplay(IDisplay** display) {
    // Registration has to come before CreateInstance for CLSID_DisplayDevice. A failing ASSERT
    // only leaves this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(RegisterDisplayDevice(root));
    ASSERT_EQ(runtime->CreateInstance(CLSID_DisplayDevice, IID_IDisplay,
                                      reinterpret_cast<void**>(display)),
              S_OK);
    Rect frame{0, 0, 640, 480};
    (*display)->SetRect(&frame);
    ASSERT_EQ(Attach(*display), S_OK);
  }
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return Os().Windows().SendMessage(object->handle, message, wParam, lParam);
  }
  uint32_t Style() {
    // Starts with all bits set, so a GetStyle that writes nothing shows up as a mismatch instead
    // of passing as style 0.
    uint32_t style = 0xFFFFFFFF;
    window->GetStyle(&style);
    return style;
  }
  bool HasCaption() { return Os().Windows().GetWindowStyle(object->handle) & platform::kStyleCaption; }
  Rect Screen() { return hl::DesktopRect(); }

  StdWindow* object = nullptr;
};

TEST_F(Window, CreateGivesTheClientAreaAskedForHidden) {
  Rect client = ClientRect();
  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480);
  EXPECT_EQ(object->clientWidth, 640);
  EXPECT_EQ(object->clientHeight, 480);
  Rect outer;
  ASSERT_TRUE(Os().Windows().GetWindowRect(object->handle, &outer));
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 100);
  EXPECT_TRUE(HasCaption());
  // A framed main window carries the app-window and context-help extended styles and nothing else.
  EXPECT_EQ(object->frameExStyle, platform::kExStyleAppWindow | platform::kExStyleContextHelp);
  EXPECT_FALSE(Os().Windows().IsWindowVisible(object->handle));
  EXPECT_EQ(window->Show(1), S_OK);
  EXPECT_TRUE(Os().Windows().IsWindowVisible(object->handle));
  EXPECT_EQ(window->Show(0), S_OK);
  EXPECT_FALSE(Os().Windows().IsWindowVisible(object->handle));
  // A freshly created window reports style 0: not full screen, not stretched and not maximized.
  EXPECT_EQ(Style(), 0u);

  // The first window brings the devices, with the window's clipper.
  EXPECT_NE(root->directDraw, nullptr);
  EXPECT_NE(root->primarySurface, nullptr);
  EXPECT_NE(root->directSound, nullptr);
  ASSERT_NE(object->clipper, nullptr);
  EXPECT_EQ(object->clipper->Window(), object->handle);

  // A second Create changes nothing.
  platform::WindowHandle handle = object->handle;
  // A repeated Create with a different size and title still returns S_OK, but the handle and the
  // 640 x 480 client stay as they were.
  EXPECT_EQ(window->Create(CreateFramed, 0, 0, 10, 10, "again", 1), S_OK);
  EXPECT_EQ(object->handle, handle);
  EXPECT_EQ(ClientRect().Width(), 640);
}

TEST_F(Window, TitleRoundTripAndTruncation) {
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(window->GetTitle(buffer, sizeof buffer), S_OK);
  EXPECT_STREQ(buffer, "Zentrova");
  window->SetTitle("Paused");
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 4 leaves room for three characters and the terminator. Nothing past index 3 is
  // written, so buffer[4] keeps its 'x'.
  window->GetTitle(buffer, 4);
  EXPECT_STREQ(buffer, "Pau");
  EXPECT_EQ(buffer[4], 'x');
  window->GetTitle(buffer, 0x10000 + sizeof buffer);  // only the low 16 bits count
  EXPECT_STREQ(buffer, "Paused");
}

TEST_F(Window, DefaultPlaceAndScreenSizedClient) {
  IStdWindow* other = nullptr;
  ASSERT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                    reinterpret_cast<void**>(&other)),
            S_OK);
  // A width and height of -1 ask for a client the size of the screen. The final argument of 1
  // makes this the main window.
  EXPECT_EQ(other->Create(CreateToolFrame, -1, 300, -1, 200, "tool", 1), S_OK);
  StdWindow* o = StdWindowObject(other);
  Rect client;
  other->GetClientScreenRect(&client);
  EXPECT_EQ(client.Width(), Screen().Width());
  EXPECT_EQ(client.Height(), Screen().Height());
  // A tool frame has no minimize box and is topmost.
  EXPECT_EQ(o->frameStyle & platform::kStyleMinimizeBox, 0u);
  EXPECT_EQ(o->frameExStyle, platform::kExStyleToolWindow | platform::kExStyleTopmost);
  // isMain: shown at once and the Runtime's active window.
  EXPECT_TRUE(Os().Windows().IsWindowVisible(o->handle));
  EXPECT_EQ(root->activeWindow, o);
  // The second window shares the first one's devices.
  EXPECT_EQ(root->mainWindow, o);
  // Both windows are counted on the Runtime, and the second has taken over as the main window.
  EXPECT_EQ(root->windowCount, 2);
  other->Destroy();
  other->Release();
  // Once the second window is destroyed and released, only the fixture's window is counted.
  EXPECT_EQ(root->windowCount, 1);
}

// ---------------------------------------------------------------------------
// Running modes: each path ends where it began.
TEST_F(Window, RunningModesReturnToTheSavedPlace) {
  window->Show(1);
  const Rect start = ClientRect();
  const Rect desktop = Screen();
  const Rect small{0, 0, 640, 480};
  // Describes one SetStyle call and what must hold after it: the style read back, the desktop and
  // client rectangles, and whether the frame shows a caption.
  struct Step {
    uint32_t style;
    Rect screen;  // the screen size afterwards
    Rect client;  // the client area afterwards
    bool caption;
  };
  struct Path {
    const char* name;
    std::vector<Step> steps;
  } paths[] = {
      {"full screen and back", {{StyleFullScreen, desktop, desktop, false}, {0, desktop, start, true}}},
      {"stretch and back", {{StyleStretch, small, small, false}, {0, desktop, start, true}}},
      {"stretch, then full screen too, then neither",
       {{StyleStretch, small, small, false},
        {StyleStretch | StyleFullScreen, small, small, false},
        {0, desktop, start, true}}},
      {"stretch, full screen on and off again, then neither",
       {{StyleStretch, small, small, false},
        {StyleStretch | StyleFullScreen, small, small, false},
        {StyleStretch, small, small, false},
        {0, desktop, start, true}}},
      {"full screen, then stretched too, then neither",
       {{StyleFullScreen, desktop, desktop, false},
        {StyleFullScreen | StyleStretch, small, small, false},
        {StyleFullScreen, desktop, desktop, false},
        {0, desktop, start, true}}},
  };
  // The paths run back to back on one window. Each path starts from the windowed state that the
  // previous path's final step of style 0 restored.
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    for (size_t i = 0; i < path.steps.size(); ++i) {
      const Step& s = path.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(window->SetStyle(s.style), S_OK);
      EXPECT_EQ(Style(), s.style);
      EXPECT_EQ(Screen(), s.screen);
      EXPECT_EQ(ClientRect(), s.client);
      EXPECT_EQ(HasCaption(), s.caption);
      // The window's cached client width has to follow the real client area, not only the
      // platform's rectangle.
      EXPECT_EQ(object->clientWidth, s.client.Width());
      int32_t w = 0, h = 0;
      // IVideoModes must report the same screen size as the headless desktop, so stretch's 640 x
      // 480 mode appears through both.
      IVideoModes* modes = Query<IVideoModes>(runtime, IID_IVideoModes);
      modes->GetScreenSize(&w, &h);
      modes->Release();
      EXPECT_EQ(w, s.screen.Width());
      EXPECT_EQ(h, s.screen.Height());
    }
  }
}

TEST_F(Window, MaximizeAndRestore) {
  window->Show(1);
  const Rect start = ClientRect();
  window->SetStyle(StyleMaximized);
  EXPECT_EQ(Style(), StyleMaximized);
  // Maximizing widens the client beyond the created 640, and style 0 then restores the exact
  // starting rectangle.
  EXPECT_GT(ClientRect().Width(), start.Width());
  window->SetStyle(0);
  EXPECT_EQ(Style(), 0u);
  EXPECT_EQ(ClientRect(), start);
}

TEST_F(Window, AltEnterTogglesFullScreen) {
  window->Show(1);
  const Rect start = ClientRect();
  Send(platform::kMsgSysKeyUp, 'A');  // another key does nothing
  EXPECT_EQ(Style(), 0u);
  // 0x0D is the Enter key code. Each system key-up for it toggles full screen, so the second one
  // brings the client back to where it started.
  Send(platform::kMsgSysKeyUp, 0x0D);
  EXPECT_EQ(Style(), StyleFullScreen);
  EXPECT_EQ(ClientRect(), Screen());
  Send(platform::kMsgSysKeyUp, 0x0D);
  EXPECT_EQ(Style(), 0u);
  EXPECT_EQ(ClientRect(), start);
}

// ---------------------------------------------------------------------------
TEST_F(Window, ResizingRecentresASingleDisplay) {
  FakeDisplay& display = NewDisplay();
  ASSERT_EQ(Attach(&display), S_OK);
  EXPECT_EQ(display.window, object);
  // For 800 x 600, (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60, giving {80, 60, 720, 540}. A 600
  // x 400 client gives negative offsets, {-20, -40, 620, 440}. For 641 x 481 the half pixel rounds
  // down, so the rect stays at {0, 0, 640, 480}.
  struct Case {
    int32_t width, height;
    Rect expected;
  } cases[] = {{800, 600, {80, 60, 720, 540}},
               {600, 400, {-20, -40, 620, 440}},
               {641, 481, {0, 0, 640, 480}},
               {640, 480, {0, 0, 640, 480}}};
  const Rect start = ClientRect();
  for (const Case& c : cases) {
    Rect place{start.left, start.top, start.left + c.width, start.top + c.height};
    window->SetClientScreenRect(&place);
    // Each resize re-centres the single attached display inside the new client area.
    EXPECT_EQ(ClientRect(), place);
    EXPECT_EQ(display.rect, c.expected) << c.width << " x " << c.height;
  }
  // With two displays the window leaves them where they are.
  FakeDisplay& second = NewDisplay();
  ASSERT_EQ(Attach(&second), S_OK);
  // With two displays attached no re-centring takes place, so the first display keeps the rect
  // from the last 640 x 480 case.
  Rect place{start.left, start.top, start.left + 800, start.top + 600};
  window->SetClientScreenRect(&place);
  EXPECT_EQ(display.rect, (Rect{0, 0, 640, 480}));
}

TEST_F(Window, MouseMessagesReachEachDisplayInItsOwnCoordinates) {
  FakeDisplay& display = NewDisplay();
  ASSERT_EQ(Attach(&display), S_OK);
  // Both rects are set directly on the fakes after attaching, so the window's own centring has no
  // part in this test.
  display.rect = {80, 60, 720, 540};
  FakeDisplay& second = NewDisplay();
  ASSERT_EQ(Attach(&second), S_OK);
  second.rect = {-20, -40, 620, 440};

  Send(platform::kMsgMouseMove, 0, platform::PackPoint(330, 250));
  Send(platform::kMsgLButtonDown, 0, platform::PackPoint(-5, 2));
  Send(platform::kMsgLButtonUp, 0, platform::PackPoint(700, 70));
  struct Expected {
    int32_t code, x, y;
  };
  // Each display receives the client point minus its rect's top-left corner. (330, 250) - (80, 60)
  // = (250, 190) for the first, and (330, 250) - (-20, -40) = (350, 290) for the second. The move
  // arrives as code 5, button down as 2 and button up as 3.
  const Expected first[] = {{5, 250, 190}, {2, -85, -58}, {3, 620, 10}};
  const Expected other[] = {{5, 350, 290}, {2, 15, 42}, {3, 720, 110}};
  ASSERT_EQ(display.events.size(), 3u);
  ASSERT_EQ(second.events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(display.events[i].code, first[i].code);
    EXPECT_EQ(display.events[i].x, first[i].x);
    EXPECT_EQ(display.events[i].y, first[i].y);
    EXPECT_EQ(second.events[i].x, other[i].x);
    EXPECT_EQ(second.events[i].y, other[i].y);
  }

  // Other events pass unchanged; code 0 is never delivered.
  WindowEvent idle;
  idle.code = kEventIdle;
  idle.x = 7;
  // The idle event reaches the display with its x left as 7. The default-constructed event, whose
  // code is 0, is dropped, so only one event is added.
  object->DispatchEvent(idle);
  WindowEvent none;
  object->DispatchEvent(none);
  ASSERT_EQ(display.events.size(), 4u);
  EXPECT_EQ(display.events[3].code, kEventIdle);
  EXPECT_EQ(display.events[3].x, 7);

  // Detaching is not supported: the display keeps its events.
  IDisplayHost* host = Query<IDisplayHost>(window, IID_IDisplayHost);
  EXPECT_EQ(host->DetachDisplay(&display), E_NOTIMPL);
  host->Release();
  Send(platform::kMsgMouseMove, 0, platform::PackPoint(81, 61));
  // The display stays attached, so this move becomes its fifth event.
  EXPECT_EQ(display.events.size(), 5u);
}

TEST_F(Window, MouseThroughTheRealDisplay) {
  IDisplay* display = nullptr;
  ASSERT_NO_FATAL_FAILURE(AttachRealDisplay(&display));
  const Rect start = ClientRect();
  Rect place{start.left, start.top, start.left + 800, start.top + 600};
  window->SetClientScreenRect(&place);
  Send(platform::kMsgMouseMove, 0, platform::PackPoint(330, 250));
  IMouse* mouse = Query<IMouse>(display, IID_IMouse);
  Point p;
  EXPECT_EQ(mouse->GetPosition(&p), S_OK);
  // The client is 800 x 600, so the real display sits at (80, 60), and the mouse at (330, 250)
  // reads as (250, 190) in frame coordinates.
  EXPECT_EQ(p, (Point{250, 190}));
  mouse->Release();
  display->Release();  // the window still holds the display
}

// The real display in the real window: full screen and stretch put the
// frame where a player expects it.
TEST_F(Window, FrameLandsCentredInEveryMode) {
  IDisplay* display = nullptr;
  ASSERT_NO_FATAL_FAILURE(AttachRealDisplay(&display));
  IFrameBuffer* buffer = Query<IFrameBuffer>(display, IID_IFrameBuffer);
  // A 640 x 480 frame buffer and a dirty list are set up so that every paint below has a frame to
  // present.
  ASSERT_EQ(buffer->CreateBuffer(640, 480, 0), S_OK);
  IPresenter* presenter = Query<IPresenter>(display, IID_IPresenter);
  ASSERT_EQ(presenter->InitDirtyList(200, 0), S_OK);
  window->Show(1);

  // Full screen shows the unscaled frame at a fixed centred point. Stretch, alone or with full
  // screen, draws from the screen origin. Style 0 puts the frame at the client's top-left, which
  // is read while the window is still windowed.
  struct Case {
    uint32_t style;
    Point origin;  // the frame's top-left pixel on the screen
  } cases[] = {{StyleFullScreen, {192, 144}},
               {StyleStretch, {0, 0}},
               {StyleStretch | StyleFullScreen, {0, 0}},
               {0, {ClientRect().left, ClientRect().top}}};
  for (const Case& c : cases) {
    window->SetStyle(c.style);
    Send(platform::kMsgPaint);  // the window refreshes its display
    EXPECT_EQ(hl::FrameOrigin(), c.origin) << "style " << c.style;
  }
  presenter->Release();
  buffer->Release();
  display->Release();
}

TEST_F(Window, PaintActivationAndReleaseReachTheDisplays) {
  FakeDisplay& display = NewDisplay();
  ASSERT_EQ(Attach(&display), S_OK);
  EXPECT_EQ(display.refs, 3u);  // the test's, and the window's IDisplay and IEventSink
  // Painting returns 1 and refreshes each attached display once.
  EXPECT_EQ(Send(platform::kMsgPaint), 1);
  EXPECT_EQ(display.refreshes, 1);
  // Activating the window restores each display's palette and makes this window the Runtime's
  // active one.
  EXPECT_EQ(Send(platform::kMsgActivate, 1), 1);
  EXPECT_EQ(display.paletteRestores, 1);
  EXPECT_EQ(root->activeWindow, object);
  // Application activation switches the kRuntimeActive flag off and back on.
  Send(platform::kMsgActivateApp, 0);
  EXPECT_FALSE(root->flags & kRuntimeActive);
  Send(platform::kMsgActivateApp, 1);
  EXPECT_TRUE(root->flags & kRuntimeActive);

  window->Destroy();
  SafeRelease(window);
  EXPECT_EQ(display.refs, 1u);  // the window gave both references back
}

TEST_F(Window, AttachFailuresLeaveTheDisplayOut) {
  FakeDisplay& refuses = NewDisplay();
  // Each fake fails at a different stage. SetWindow is refused, the display has no event sink
  // (E_NOINTERFACE), or the next object allocation fails (E_OUTOFMEMORY). Resetting to 0 stops
  // further injected failures.
  refuses.setWindowStatus = E_FAIL;
  EXPECT_EQ(Attach(&refuses), E_FAIL);
  FakeDisplay& deaf = NewDisplay();
  deaf.hasSink = false;
  EXPECT_EQ(Attach(&deaf), E_NOINTERFACE);
  FakeDisplay& unlucky = NewDisplay();
  FailNextObjectAllocs(1);
  EXPECT_EQ(Attach(&unlucky), E_OUTOFMEMORY);
  FailNextObjectAllocs(0);
  EXPECT_EQ(object->displayCount, 0);
  // Every failed attach gives back the references it took, leaving only the test's own.
  for (FakeDisplay* d : {&refuses, &deaf, &unlucky}) EXPECT_EQ(d->refs, 1u);
  Send(platform::kMsgPaint);
  // None of the three was kept, so a paint refreshes none of them.
  EXPECT_EQ(unlucky.refreshes, 0);
}

// ---------------------------------------------------------------------------
TEST_F(Window, HiddenConfinedCursorFollowsActivation) {
  window->Show(1);
  Send(platform::kMsgActivate, 1);
  // The platform's cursor counter drops by one when the window hides the cursor. shown records its
  // level while the cursor is visible.
  const int32_t shown = hl::CursorCounter();
  const Rect client = ClientRect();

  object->SetCursorVisible(0);
  Rect area{0, 0, 640, 480};
  // The clip area is given in client coordinates and ends up as the client's rectangle on the
  // screen.
  object->ClipCursorRect(&area);
  EXPECT_EQ(hl::CursorCounter(), shown - 1);
  EXPECT_EQ(hl::ClipRect(), client);

  // Deactivation shows the cursor and frees the clip. Reactivation hides and confines it again.
  Send(platform::kMsgActivate, 0);
  EXPECT_EQ(hl::CursorCounter(), shown) << "shown while another window is active";
  EXPECT_EQ(hl::ClipRect(), Screen()) << "free while another window is active";
  Send(platform::kMsgActivate, 1);
  EXPECT_EQ(hl::CursorCounter(), shown - 1);
  EXPECT_EQ(hl::ClipRect(), client);

  // A display change confines it again.
  Os().Input().ClipCursor(nullptr);
  // The clip was cleared behind the window's back, and a display-change message reapplies it.
  Send(platform::kMsgDisplayChange);
  EXPECT_EQ(hl::ClipRect(), client);

  // Shown and free: activation leaves the cursor alone.
  object->SetCursorVisible(1);
  object->ClipCursorRect(nullptr);
  // Showing the cursor and clearing the clip take effect at once. Activation then leaves both
  // alone.
  EXPECT_EQ(hl::CursorCounter(), shown);
  EXPECT_EQ(hl::ClipRect(), Screen());
  Send(platform::kMsgActivate, 0);
  Send(platform::kMsgActivate, 1);
  EXPECT_EQ(hl::CursorCounter(), shown);
  EXPECT_EQ(hl::ClipRect(), Screen());
}

TEST_F(Window, EraseBlackensTheClientArea) {
  window->Show(1);
  platform::Surface* screen = root->primarySurface;
  ASSERT_NE(screen, nullptr);
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(screen->Lock(&bits, &pitch), S_OK);
  // Every row is filled with 7, stepping by pitch to each row start and writing Width bytes per
  // row.
  for (int32_t y = 0; y < screen->Height(); ++y) std::memset(bits + y * pitch, 7, screen->Width());
  screen->Unlock();
  EXPECT_EQ(Send(platform::kMsgEraseBackground), 1);
  // The values hold one byte per pixel in rows of the desktop width, so pixel (x, y) sits at y * w
  // + x.
  std::vector<uint8_t> values = hl::ScreenValues();
  const Rect c = ClientRect();
  const int32_t w = Screen().Width();
  // The client's first and last pixels turn black, while the pixel just above the client and the
  // one just right of it keep the 7.
  EXPECT_EQ(values[c.top * w + c.left], 0);
  EXPECT_EQ(values[(c.bottom - 1) * w + c.right - 1], 0);
  EXPECT_EQ(values[(c.top - 1) * w + c.left], 7);
  EXPECT_EQ(values[c.top * w + c.right], 7);
}

}  // namespace
