// The attract screens, a game started from the menu bar and a name entered
// into the Hall of Fame, played through the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/screen.h"
#include "frontend/main_window.h"
#include "frontend/screen_reader.h"
#include "platform/headless/headless.h"
#include "runtime/runtime.h"
#include "support/e2e.h"

namespace {

using screens::Shown;

// The colours the game's palette gives each frame value, read once from
// the display set up in this process the way the program sets it up.
std::array<platform::PaletteEntry, 256> GamePalette() {
  std::array<platform::PaletteEntry, 256> colours{};
  platform::Options options;
  options.headless = true;
  std::string error;
  if (!platform::headless::Start(options, &error)) return colours;
  if (Succeeded(BootstrapInit()) && Succeeded(MainWindowInit()) && Succeeded(ScreenInit())) {
    for (int slot = 0; slot < 256; ++slot) colours[slot] = platform::headless::SlotColour(slot);
  }
  ScreenShutdown();
  MainWindowShutdown();
  BootstrapShutdown();
  platform::Shutdown();
  return colours;
}

std::string Click(int at, int button) {
  const int x = 165 * button + 70;
  return std::to_string(at) + " mouse move " + std::to_string(x) + " 470\n" +
         std::to_string(at + 30) + " mouse down\n" + std::to_string(at + 90) + " mouse up\n";
}

TEST(AttractScreensE2E, MenuBarGameAbortAndNameEntry) {
  e2e::TempDir dir;
  const std::string store = dir.File("config/zentrova/Software/Shareware/Zentrova/1.2");
  std::filesystem::create_directories(store);
  ASSERT_TRUE(e2e::WriteFile(store + "/Data", e2e::WindowedSettingsRecord(15)));

  const std::string script =
      "500 shot title.png\n" + Click(1000, 2) + "1600 shot instructions.png\n" + Click(2000, 2) +
      "2600 shot title2.png\n"
      // NEW GAME with SHIFT held: no hyperspace introduction.
      "3000 key down SHIFT\n" +
      Click(3100, 3) +
      "3300 key up SHIFT\n"
      "4500 shot game.png\n"
      // ESC pauses, ESC again aborts.
      "6000 key down ESC\n6050 key up ESC\n6500 key down ESC\n6550 key up ESC\n"
      "7500 shot entry.png\n"
      "8000 key down A\n8030 key up A\n8100 key down C\n8130 key up C\n"
      "8200 key down E\n8230 key up E\n8400 key down RETURN\n8430 key up RETURN\n"
      "9000 shot hall.png\n"
      "9500 close\n";
  e2e::RunResult run = e2e::RunHeadless(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::array<platform::PaletteEntry, 256> colours = GamePalette();
  auto palette = [&](int slot) { return colours[slot]; };
  auto shown = [&](const char* name) {
    return screens::Read(e2e::ReadPng(dir.File(name)), palette);
  };
  EXPECT_EQ(shown("title.png"), Shown::Title);
  EXPECT_EQ(shown("instructions.png"), Shown::Instructions);
  EXPECT_EQ(shown("title2.png"), Shown::Title);

  // In play with the first wave announced at once: the banner is the short
  // "PREPARE FOR WAVE 1", not the hyperspace one.
  e2e::Image game = e2e::ReadPng(dir.File("game.png"));
  ASSERT_TRUE(game.ok());
  EXPECT_EQ(screens::Read(game, palette), Shown::Other);
  int left = 640, right = -1;
  for (int x = 0; x < 640; ++x) {
    if (screens::CountColour(game, colours[64], x, x + 1, 164, 177) > 0) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(right, left) << "no banner";
  EXPECT_LT(right - left, 160) << left << ".." << right;

  // Name entry: the on-screen keyboard's A key at the top left.
  e2e::Image entry = e2e::ReadPng(dir.File("entry.png"));
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(screens::CountColour(entry, colours[97], 1, 48, 290, 291), 47);

  // Back on the title screen with the new entry outlined at place 16.
  e2e::Image hall = e2e::ReadPng(dir.File("hall.png"));
  EXPECT_EQ(screens::Read(hall, palette), Shown::Title);
  EXPECT_TRUE(screens::RowOutlined(hall, palette, 15));
  EXPECT_FALSE(screens::RowOutlined(hall, palette, 14));

  // And in the store at shutdown: "ACE" with 0 points at place 16.
  const std::string saved = e2e::ReadFile(store + "/Data");
  ASSERT_EQ(saved.size(), 1278u);
  const char* e = &saved[38 * 15];
  EXPECT_EQ(e[0], 32);
  EXPECT_EQ(std::string(e + 1, 32), "ACE" + std::string(29, ' '));
  int32_t score;
  std::memcpy(&score, e + 34, 4);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(saved.compare(38 * 16, 38, e2e::WindowedSettingsRecord(15), 38 * 15, 38),
            0);  // moved down
}

}  // namespace
