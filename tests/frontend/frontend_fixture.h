// The headless backend with the first four modules (runtime, main window
// with its menu bar, screen, Hall of Fame) for the front-end tests, plus
// helpers to script input and read the frame. The per-user store is a
// fresh folder: a name entry saves the settings record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/screen.h"
#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "runtime/runtime.h"
#include "support/e2e.h"

class FrontendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? config : "";
    hadConfig_ = config != nullptr;
    setenv("XDG_CONFIG_HOME", store_.File("config").c_str(), 1);
    platform::Options options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
    QuitRequested = 0;
    std::memset(KeySnapshot, 0, sizeof KeySnapshot);
    ASSERT_GE(BootstrapInit(), 0);
    started_ = 1;
    ASSERT_GE(MainWindowInit(), 0);
    started_ = 2;
    ASSERT_GE(ScreenInit(), 0);
    started_ = 3;
    ASSERT_GE(HallOfFameInit(), 0);
    started_ = 4;
    gMainWindow->Show(1);
  }

  void TearDown() override {
    if (started_ >= 4) HallOfFameShutdown();
    if (started_ >= 3) ScreenShutdown();
    if (started_ >= 2) MainWindowShutdown();
    if (started_ >= 1) BootstrapShutdown();
    platform::Shutdown();
    QuitRequested = 0;
    if (hadConfig_) {
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Loads script lines whose times are relative to the current virtual time.
  void Script(const std::vector<std::pair<uint32_t, std::string>>& events) {
    std::string text;
    uint32_t now = platform::headless::Now();
    for (const auto& [at, command] : events) {
      text += std::to_string(now + at) + " " + command + "\n";
    }
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(text, &error)) << error;
  }

  // Pumps until `done` holds; false if it never did.
  static bool PumpUntil(const std::function<bool()>& done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      PumpMessages();
    }
    return done();
  }

  // The back buffer as it is now (not necessarily presented).
  static std::vector<uint8_t> BackBuffer() {
    std::vector<uint8_t> frame(kFrameWidth * kFrameHeight, 0);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (Failed(gFrameBuffer->Lock(&bits, &pitch))) return frame;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
      std::memcpy(&frame[static_cast<size_t>(y) * kFrameWidth], bits + y * pitch, kFrameWidth);
    }
    gFrameBuffer->Unlock();
    return frame;
  }

  static uint8_t At(const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    return frame[static_cast<size_t>(y) * kFrameWidth + x];
  }

  // Rows [top, bottom) of two frames as they differ, for messages.
  static bool SameRows(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t top,
                       int32_t bottom) {
    return std::memcmp(&a[static_cast<size_t>(top) * kFrameWidth],
                       &b[static_cast<size_t>(top) * kFrameWidth],
                       static_cast<size_t>(bottom - top) * kFrameWidth) == 0;
  }

 private:
  e2e::TempDir store_;
  std::string savedConfig_;
  bool hadConfig_ = false;
  int started_ = 0;
};
