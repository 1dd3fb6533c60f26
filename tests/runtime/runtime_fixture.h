// Fixtures for the runtime tests: the headless platform, a Runtime, a window
// and a display stand-in that records what the window asks of it.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "display/interfaces.h"
#include "platform/headless/headless.h"
#include "runtime/runtime.h"
#include "runtime/std_window.h"

namespace rt {

// Asks for iid and expects success. It returns the pointer with the reference that QueryInterface
// added, which the caller must release.
template <class T>
T* Query(IUnknown* from, const Guid& iid) {
  void* out = nullptr;
  EXPECT_EQ(from->QueryInterface(iid, &out), S_OK);
  return static_cast<T*>(out);
}

// Stands in for a display object: keeps its rectangle and records the calls.
class FakeDisplay final : public IDisplay, public IEventSink {
 public:
  // IUnknown and IDisplay both answer with the IDisplay base. IEventSink is offered only while
  // hasSink is true, so a test can give the display no event sink. Each successful query adds one
  // reference.
  Status QueryInterface(const Guid& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDisplay) {
      *out = static_cast<IDisplay*>(this);
    } else if (iid == IID_IEventSink && hasSink) {
      *out = static_cast<IEventSink*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }  // lives on the test's stack

  // Records the window and returns setWindowStatus, so a test can make attaching fail.
  Status SetWindow(StdWindow* w) override {
    window = w;
    return setWindowStatus;
  }
  Status GetRect(Rect* out) override {
    *out = rect;
    return S_OK;
  }
  Status SetRect(const Rect* in) override {
    rect = *in;
    return S_OK;
  }
  Status SetEventTarget(IEventSink*) override { return S_OK; }
  // The pump tests read this count to see whether a paint message was handled.
  Status Refresh() override {
    ++refreshes;
    return S_OK;
  }
  // The reserved slots all refuse with E_NOTIMPL.
  Status Reserved8() override { return E_NOTIMPL; }
  Status Reserved9() override { return E_NOTIMPL; }
  Status Reserved10() override { return E_NOTIMPL; }
  Status Reserved11() override { return E_NOTIMPL; }
  Status Reserved12() override { return E_NOTIMPL; }
  Status Reserved13() override { return E_NOTIMPL; }
  Status RestorePalette() override {
    ++paletteRestores;
    return S_OK;
  }
  // Keeps a copy of each event, so its order and codes can be read after the call.
  Status OnEvent(const WindowEvent* event) override {
    events.push_back(*event);
    return S_OK;
  }

  // Starts at 1 for the creator. Release never deletes, so tests can read refs to check that
  // references were given back.
  uint32_t refs = 1;
  bool hasSink = true;
  Status setWindowStatus = S_OK;
  StdWindow* window = nullptr;
  // A 640 by 480 rectangle at the origin until SetRect replaces it.
  Rect rect{0, 0, 640, 480};
  int refreshes = 0;
  int paletteRestores = 0;
  std::vector<WindowEvent> events;
};


// Starts the headless platform with default options before each test and shuts it down afterwards.
// A failed start ends the test and shows the error text.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(platform::headless::Start(platform::Options{}, &error)) << error;
  }
  void TearDown() override { platform::Shutdown(); }
};

class RuntimeTest : public HeadlessTest {
 protected:
  // RuntimeObject gives the object behind the IRuntime, so tests can read its counts and flags
  // directly.
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_EQ(CreateRuntime(&runtime), S_OK);
    root = RuntimeObject(runtime);
  }
  // The window is released before the Runtime, and both before the platform shuts down.
  void TearDown() override {
    SafeRelease(window);
    SafeRelease(runtime);
    HeadlessTest::TearDown();
  }

  // The game's main window: framed, 640 x 480 client area at (100, 100).
  StdWindow* MakeWindow(int32_t x = 100, int32_t y = 100, int32_t w = 640, int32_t h = 480) {
    // The new window goes into the window member, where TearDown releases it.
    EXPECT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                      reinterpret_cast<void**>(&window)),
              S_OK);
    EXPECT_EQ(window->Create(CreateFramed, x, y, w, h, "Zentrova", 0), S_OK);
    return StdWindowObject(window);
  }

  // The client area in screen coordinates, as the window reports it.
  Rect ClientRect() {
    Rect r;
    window->GetClientScreenRect(&r);
    return r;
  }

  // Displays outlive the window, which releases them when it goes.
  FakeDisplay& NewDisplay() { return displays_.emplace_back(); }

  IRuntime* runtime = nullptr;
  Runtime* root = nullptr;
  IStdWindow* window = nullptr;

 private:
  // A list keeps the references returned by NewDisplay valid when more displays are added.
  std::list<FakeDisplay> displays_;
};

}  // namespace rt
