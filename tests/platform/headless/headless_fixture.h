// A fresh headless backend for each test, and a window class that records
// what its window procedure receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace testing_headless {

struct Received {
  platform::WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Every message the recording window procedure saw, in order.
std::vector<Received>& Log();
intptr_t RecordingProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam);

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(platform::Options{}); }
  void TearDown() override { platform::Shutdown(); }

  void Restart(platform::Options options) {
    options.headless = true;
    std::string error;
    ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
    Log().clear();
    atom_ = Os().Windows().RegisterWindowClass("Recorder", RecordingProc, nullptr);
  }
  static const platform::Platform& Os() { return platform::Os(); }

  // A framed window with the given client size at client origin (x, y).
  platform::WindowHandle FramedWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                      bool visible = true);
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(text, &error)) << error;
  }
  // Messages of one kind the procedure received.
  std::vector<Received> Seen(uint32_t message) const;
  // Drains the queue without blocking, dispatching every message.
  void DrainQueue();

  platform::ClassAtom atom_ = 0;
};

constexpr uint32_t kFramed = platform::kStyleCaption | platform::kStyleSysMenu |
                             platform::kStyleMinimizeBox;

}  // namespace testing_headless
