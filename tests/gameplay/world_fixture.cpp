/*
 * Shared fixture for the gameplay tests. SetUp points the settings at a fresh, empty folder,
 * starts the headless platform and the modules, shows the main window with the mouse captured, and
 * resets the game globals; TearDown stops the modules, shuts the platform down and removes the
 * folder. The helpers feed input through the headless platform and pump messages, read pixels from
 * the frame buffer, and list live actors.
 */
#include "gameplay/world_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "app/game.h"
#include "app/modules.h"
#include "app/wave_play.h"
#include "display/screen.h"
#include "frontend/main_window.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {
constexpr uint8_t kTestFrames[] = {10, 11, 12, 13};
}  // namespace

// A four-frame enemy kind using sprites 10 to 13, for tests that spawn a bouncer.
const EnemyKind kTestKind = {kTestFrames, 4, 100};

namespace {
std::filesystem::path ConfigFolder() {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  return std::filesystem::temp_directory_path() / ("zentrova-world-" + std::to_string(::getpid()));
}
}  // namespace

void WorldTest::SetUp() {
  // Settings come from an empty per-user store: the defaults.
  std::filesystem::path config = ConfigFolder();
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  platform::Options options;
  options.headless = true;
  std::string error;
  ASSERT_TRUE(platform::headless::Start(options, &error)) << error;
  QuitRequested = 0;
  int failed = -1;
  Status status = StartModules(&failed);
  // `failed` receives the index of the module that could not start.
  ASSERT_GE(status, 0) << "module " << failed << " failed to start";
  // As the attract loop and a game do: the window is shown and the pointer
  // held inside the frame, so that mouse buttons reach the display.
  gMainWindow->Show(1);
  CaptureMouse(true);

  score = 0;
  lives = 3;
  wave = 0;
  abortGame = false;
  shipDestroyed = false;
  playInterrupted = false;
}

void WorldTest::TearDown() {
  StopModules();
  platform::Shutdown();
  std::filesystem::remove_all(ConfigFolder());
}

void SetKey(int32_t virtualKey, bool down) {
  platform::headless::KeyEvent(virtualKey, down);
  PumpMessages();
}

void SetMouseButton(bool down) {
  platform::headless::MouseButton(down);
  for (int i = 0; i < 4; ++i) PumpMessages();
}

void SetMousePosition(int32_t x, int32_t y) { MoveMouse(x, y); }

void SetJoystick(bool plugged, uint32_t rawX, bool button) {
  platform::headless::JoystickPlug(plugged);
  platform::headless::JoystickX(rawX);
  platform::headless::JoystickButton(0, button);
  JoystickDetect();
}

// Each line is a letter, a delay, a space and the rest. The delays add onto the current time and
// each line is written with its absolute time. For example, with Now at 100, "w10 a" and "w5 b"
// become "110 a" and "115 b".
void RunScriptFromNow(const std::string& lines) {
  std::istringstream in(lines);
  std::ostringstream out;
  uint32_t t = platform::headless::Now();
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    size_t space = line.find(' ');
    t += static_cast<uint32_t>(std::stoul(line.substr(1, space - 1)));
    out << t << line.substr(space) << "\n";
  }
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(out.str(), &error)) << error;
}

uint8_t BackPixel(int32_t x, int32_t y) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // A failed lock reads as 0, the same as a black pixel.
  if (gFrameBuffer->Lock(&bits, &pitch) < 0) return 0;
  uint8_t v = bits[y * pitch + x];
  gFrameBuffer->Unlock();
  return v;
}

// Counts non-zero pixels in the half-open rectangle from left,top up to, but not including,
// right,bottom.
int32_t InkIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (gFrameBuffer->Lock(&bits, &pitch) < 0) return 0;
  int32_t n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) n += bits[y * pitch + x] != 0;
  gFrameBuffer->Unlock();
  return n;
}

// Follows the list from Formation.next, so actors come back in list order.
std::vector<Actor*> LiveActors() {
  std::vector<Actor*> live;
  for (Actor* a = Formation.next; a; a = a->next) live.push_back(a);
  return live;
}
