// Gamepads and joysticks through the SDL backend's joystick 0, with SDL's
// virtual devices plugged in and out while the backend runs. These run from
// sdl_smoke under Xvfb (ZT_SDL_LIVE=1).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include "sdl_live_fixture.h"
#include "sdl_virtual_pads.h"

namespace platform::live {
namespace {

constexpr uint32_t kRest = 32767;

class SdlLiveGamepads : public SdlLiveWindow {
 protected:
  void SetUp() override {
    if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
    // A config folder of the test's own: the mapping file is read from it.
    char folder[] = "/tmp/zt-pads-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    config_ = folder;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old;
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    mkdir((config_ + "/zentrova").c_str(), 0700);
    SdlLiveWindow::SetUp();
    if (HasFatalFailure()) return;
    // The devices' input counts only while the window has the keyboard, as
    // for a player.
    SDL_RaiseWindow(sdl::LiveWindow());
    SDL_SetWindowInputFocus(sdl::LiveWindow());
    Pump(100);
  }
  void TearDown() override {
    pads_.CloseAll();
    SdlLiveWindow::TearDown();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (!config_.empty()) std::system(("rm -rf '" + config_ + "'").c_str());
  }

  SDL_Joystick* Plug(bool gamepad, const char* name = "pad", int axes = 2, bool mapped = false) {
    return pads_.Plug(gamepad, name, axes, mapped);
  }
  static void Unplug(SDL_Joystick* j) { VirtualPads::Unplug(j); }
  static void Axis(SDL_Joystick* j, int axis, int16_t value) { VirtualPads::Axis(j, axis, value); }
  static void Button(SDL_Joystick* j, int button, bool down) {
    VirtualPads::Button(j, button, down);
  }
  static JoystickPosition Read() {
    JoystickPosition p{1, 1, 0xdead};
    EXPECT_TRUE(Os().Input().JoystickGetPosition(&p));
    return p;
  }
  static bool EscDown() {
    Message m;
    while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
    uint8_t state[256];
    Os().Input().GetKeyboardState(state);
    return state[27] & 0x80;
  }
  // Starts the backend again, so that it reads its mappings anew.
  void Restart() {
    pads_.CloseAll();
    Stop();
    Start(LiveOptions());
    SDL_SetWindowInputFocus(sdl::LiveWindow());
    Pump(100);
  }
  std::string MappingFile() const { return config_ + "/zentrova/gamecontrollerdb.txt"; }

  std::string config_, oldConfig_;
  bool hadConfig_ = false;
  VirtualPads pads_;
};

void ExpectCentred(const JoystickPosition& p, const char* when) {
  EXPECT_EQ(p.x, kRest) << when;
  EXPECT_EQ(p.buttons, 0u) << when;
}

TEST_F(SdlLiveGamepads, NothingPluggedInReadsAsAStickAtRest) {
  JoystickCaps caps{7, 7};
  ASSERT_TRUE(Os().Input().JoystickGetCaps(&caps));
  EXPECT_EQ(caps.xMin, 0u);
  EXPECT_EQ(caps.xMax, 65535u);
  JoystickPosition p = Read();
  ExpectCentred(p, "no device");
  EXPECT_EQ(p.y, kRest);
}

TEST_F(SdlLiveGamepads, APadPluggedInAtTheTitleSteersAndFires) {
  ExpectCentred(Read(), "before the pad");
  SDL_Joystick* pad = Plug(true);
  ASSERT_NE(pad, nullptr);
  ExpectCentred(Read(), "pad at rest");

  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(Read().x, 65535u);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(Read().x, 0u);
  // A drift inside the default 10 % moves nothing.
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 2500);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -1500);
  ExpectCentred(Read(), "drift");
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  // The D-pad is full deflection, whatever the stick says.
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(Read().x, 0u);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(Read().x, 65535u);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);

  struct Fire {
    const char* name;
    int button;  // or -1 for a trigger
    int trigger;
    bool fires;
  } controls[] = {
      {"A", SDL_CONTROLLER_BUTTON_A, 0, true},
      {"B", SDL_CONTROLLER_BUTTON_B, 0, true},
      {"X", SDL_CONTROLLER_BUTTON_X, 0, true},
      {"Y", SDL_CONTROLLER_BUTTON_Y, 0, true},
      {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, true},
      {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, true},
      {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, true},
      {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true},
      {"Start", SDL_CONTROLLER_BUTTON_START, 0, false},
      {"Back", SDL_CONTROLLER_BUTTON_BACK, 0, false},
      {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, false},
  };
  for (const Fire& c : controls) {
    if (c.button >= 0) Button(pad, c.button, true);
    else Axis(pad, c.trigger, 32767);
    JoystickPosition held = Read();
    EXPECT_EQ(held.buttons != 0, c.fires) << c.name;
    EXPECT_EQ(held.x, kRest) << c.name;
    if (c.button >= 0) Button(pad, c.button, false);
    else Axis(pad, c.trigger, -32768);  // a trigger's raw rest
    EXPECT_EQ(Read().buttons, 0u) << c.name << " released";
  }
}

TEST_F(SdlLiveGamepads, StartIsEscapeWhileHeld) {
  SDL_Joystick* pad = Plug(true);
  ASSERT_NE(pad, nullptr);
  EXPECT_FALSE(EscDown());
  Button(pad, SDL_CONTROLLER_BUTTON_START, true);
  // Posted as the key is, for whoever listens to keys.
  bool keyDown = false;
  Message m;
  for (int i = 0; i < 5 && !keyDown; ++i) {
    while (Os().Queue().PeekMessage(&m)) {
      keyDown = keyDown || (m.message == kMsgKeyDown && m.wParam == 27);
      Os().Windows().DispatchMessage(m);
    }
  }
  EXPECT_TRUE(keyDown);
  EXPECT_TRUE(EscDown());
  EXPECT_TRUE(EscDown()) << "still held";
  Button(pad, SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_FALSE(EscDown());

  // Pulled out with Start held: nothing stays pressed.
  Button(pad, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(EscDown());
  Unplug(pad);
  EXPECT_FALSE(EscDown());
}

TEST_F(SdlLiveGamepads, UnpluggedMidGameReadsCentredAndAPadPluggedAgainTakesOverAtOnce) {
  SDL_Joystick* pad = Plug(true);
  ASSERT_NE(pad, nullptr);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  JoystickPosition p = Read();
  EXPECT_EQ(p.x, 65535u);
  EXPECT_NE(p.buttons, 0u);

  Unplug(pad);
  // The ship stops and the gun is quiet; the game keeps reading.
  ExpectCentred(Read(), "unplugged");
  JoystickCaps caps;
  EXPECT_TRUE(Os().Input().JoystickGetCaps(&caps));

  SDL_Joystick* again = Plug(true, "pad again");
  ASSERT_NE(again, nullptr);
  Axis(again, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(Read().x, 0u);
}

TEST_F(SdlLiveGamepads, TheFirstConnectedLeadsAndTheNextTakesOverWhenItGoes) {
  SDL_Joystick* first = Plug(true, "first");
  SDL_Joystick* second = Plug(true, "second");
  ASSERT_TRUE(first && second);
  Axis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Axis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Button(second, SDL_CONTROLLER_BUTTON_A, true);
  JoystickPosition p = Read();
  EXPECT_EQ(p.x, 65535u);
  EXPECT_EQ(p.buttons, 0u) << "the second pad's button";

  Unplug(first);
  p = Read();
  EXPECT_EQ(p.x, 0u);
  EXPECT_NE(p.buttons, 0u);

  // One plugged in later waits its turn.
  SDL_Joystick* third = Plug(true, "third");
  ASSERT_NE(third, nullptr);
  Axis(third, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(Read().x, 0u);
  Unplug(second);
  EXPECT_EQ(Read().x, 65535u);
}

TEST_F(SdlLiveGamepads, ADeviceWithoutAMappingIsAPlainJoystick) {
  SDL_Joystick* stick = Plug(false, "plain stick");
  ASSERT_NE(stick, nullptr);
  // Raw, as joysticks always read: no dead zone, every button fires.
  Axis(stick, 0, 1000);
  Axis(stick, 1, -32768);
  Button(stick, 3, true);
  JoystickPosition p = Read();
  EXPECT_EQ(p.x, 33768u);
  EXPECT_EQ(p.y, 0u);
  EXPECT_EQ(p.buttons, 1u << 3);
  Button(stick, 3, false);

  // A gamepad plugged in beside it is the better choice, and the stick is
  // back when the gamepad goes.
  SDL_Joystick* pad = Plug(true);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(Read().x, kRest);
  Unplug(pad);
  EXPECT_EQ(Read().x, 33768u);

  // A stick with a single axis has no Y to tell.
  SDL_Joystick* one = Plug(false, "one axis", 1);
  ASSERT_NE(one, nullptr);
  Unplug(stick);
  Axis(one, 0, -32768);
  p = Read();
  EXPECT_EQ(p.x, 0u);
  EXPECT_EQ(p.y, kRest);
}

// The player's own mappings turn a plain stick into a gamepad: its axis then
// goes through the dead zone and its buttons are named.
TEST_F(SdlLiveGamepads, MappingsFromTheFileOrTheEnvironmentMakeAStickAGamepad) {
  SDL_Joystick* stick = Plug(false, "mapped stick");
  ASSERT_NE(stick, nullptr);
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(stick), guid, sizeof guid);
  std::string mapping = std::string(guid) + ",mapped stick,a:b0,start:b1,leftx:a0,lefty:a1,";

  enum class Source { File, Environment };
  for (Source source : {Source::File, Source::Environment}) {
    const char* name = source == Source::File ? "file" : "environment";
    if (source == Source::File) {
      std::ofstream(MappingFile()) << "# mine\n" << mapping << "platform:Linux,\n"
                                   << "not a mapping at all\n"
                                   << mapping << "platform:Windows,\n";
    } else {
      std::remove(MappingFile().c_str());
      setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    }
    testing::internal::CaptureStderr();
    Restart();
    std::string log = testing::internal::GetCapturedStderr();
    if (source == Source::File) {
      EXPECT_EQ(log, "zentrova: " + MappingFile() +
                         ":3: not a controller mapping (1 such line skipped)\n");
    } else {
      EXPECT_EQ(log, "") << name;
    }
    stick = Plug(false, "mapped stick", 2, true);
    ASSERT_NE(stick, nullptr) << name;
    Axis(stick, 0, 1000);
    Button(stick, 1, true);
    ExpectCentred(Read(), name);
    EXPECT_TRUE(EscDown()) << name;
    Axis(stick, 0, 32767);
    Button(stick, 0, true);
    JoystickPosition p = Read();
    EXPECT_EQ(p.x, 65535u) << name;
    EXPECT_NE(p.buttons, 0u) << name;
  }
}

TEST_F(SdlLiveGamepads, AMappingFileThatCannotBeReadIsOneLineAndPadsStillWork) {
  struct Case {
    int (*make)(const char*, mode_t);
    const char* why;
  };
  // A FIFO would hold start-up until something wrote to it.
  const Case cases[] = {{::mkdir, "it is a folder, not a file"}, {::mkfifo, "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(c.make(MappingFile().c_str(), 0700), 0);  // where the file should be
    testing::internal::CaptureStderr();
    Restart();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "zentrova: " + MappingFile() + ": " + c.why +
                       "; gamepads use the built-in mappings\n");
    SDL_Joystick* pad = Plug(true);
    ASSERT_NE(pad, nullptr);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Read().x, 65535u);
    ASSERT_EQ(::remove(MappingFile().c_str()), 0);
  }
}

}  // namespace
}  // namespace platform::live
