// A headless backend whose per-user store lives in a scratch folder, and a
// main window that only keeps its style bits.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "gameplay/player_ship.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/settings_keeping.h"
#include "support/e2e.h"

namespace settings_test {

class StyleWindow final : public IStdWindow {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Status Create(uint32_t, int32_t, int32_t, int32_t, int32_t, const char*, int32_t) override {
    return E_NOTIMPL;
  }
  Status GetStyle(uint32_t* out) override {
    // Clearing readable makes GetStyle fail with E_FAIL and leave *out untouched. This lets a test
    // act out a window whose style cannot be read.
    if (!readable) return E_FAIL;
    *out = style;
    return S_OK;
  }
  Status SetStyle(uint32_t s) override {
    style = s;
    styles.push_back(s);
    return S_OK;
  }
  Status Show(int32_t) override { return E_NOTIMPL; }
  Status Activate() override { return E_NOTIMPL; }
  Status SetTitle(const char*) override { return E_NOTIMPL; }
  Status GetTitle(char*, uint32_t) override { return E_NOTIMPL; }
  Status GetClientScreenRect(Rect*) override { return E_NOTIMPL; }
  Status SetClientScreenRect(const Rect*) override { return E_NOTIMPL; }
  Status ClientToScreen(Point*) override { return E_NOTIMPL; }
  Status Destroy() override { return E_NOTIMPL; }

  uint32_t style = 0;
  bool readable = true;
  std::vector<uint32_t> styles;  // every SetStyle, in order
};

class SettingsTest : public ::testing::Test {
 protected:
  static constexpr const char* kKeyPath = "Software\\Shareware\\Zentrova\\1.2";

  void SetUp() override {
    // hadConfig_ tells an unset variable apart from one set to an empty string, so TearDown can
    // restore either case exactly.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) oldConfig_ = old;
    // The variable is set before the headless backend starts, so the per-user store lands under
    // the scratch folder, where RecordPath expects it.
    setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    platform::Options options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
    // The previous global window is kept so TearDown can put it back. Otherwise gMainWindow would
    // be left pointing at this destroyed fixture.
    savedWindow_ = gMainWindow;
    gMainWindow = &window;
    ResetHallOfFame();
    ResetSettingsKeeping();
    SetShipModel(0);
    SetControlMode(1);
    // These are the same key, sound and stretch values that TearDown restores, so each test starts
    // from and leaves the same state.
    KeyLeft = 49, KeyRight = 50, KeyFire = 8;
    SoundEffectsOn = 1, MusicOn = 1, SoundtrackIndex = 0, StretchSetting = 0;
  }
  void TearDown() override {
    gMainWindow = savedWindow_;
    SetShipModel(0);
    SetControlMode(1);
    KeyLeft = 49, KeyRight = 50, KeyFire = 8;
    SoundEffectsOn = 1, MusicOn = 1, SoundtrackIndex = 0, StretchSetting = 0;
    ResetHallOfFame();
    // Globals are reset before the backend shuts down. XDG_CONFIG_HOME is restored last.
    platform::Shutdown();
    if (hadConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Where the store keeps the record.
  std::string RecordPath() const {
    // This is kKeyPath with its backslashes turned into folders, under "zentrova" in the scratch
    // folder, followed by the value name "Data".
    return dir_.Path() + "/zentrova/Software/Shareware/Zentrova/1.2/Data";
  }
  std::vector<uint8_t> StoredRecord() const {
    std::string bytes = e2e::ReadFile(RecordPath());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  void Store(const std::vector<uint8_t>& bytes) {
    ASSERT_GE(platform::Os().Store().StoreWrite(kKeyPath, "Data", bytes.data(), bytes.size()), 0);
  }

  // The window is public so tests can set style and readable directly, and read back styles.
  StyleWindow window;

 private:
  e2e::TempDir dir_;
  IStdWindow* savedWindow_ = nullptr;
  bool hadConfig_ = false;
  std::string oldConfig_;
};

}  // namespace settings_test
