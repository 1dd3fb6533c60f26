// The game's joystick service over the SDL backend, with SDL's virtual
// gamepads plugged in and out around the game's probes. Runs from sdl_smoke
// under Xvfb (ZT_SDL_LIVE=1).
#include "input/input.h"
#include "platform/sdl/sdl_live_fixture.h"
#include "platform/sdl/sdl_virtual_pads.h"

namespace platform::live {
namespace {

class SdlLiveJoystickService : public SdlLiveWindow {
 protected:
  void SetUp() override {
    SdlLiveWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The devices' input counts only while the window has the keyboard.
    SDL_SetWindowInputFocus(sdl::LiveWindow());
    Pump(100);
  }
  void TearDown() override {
    pads.CloseAll();
    SdlLiveWindow::TearDown();
  }
  static int32_t StickX() {
    int32_t x = 99, y = 99;
    JoystickRead(&x, &y);
    return x;
  }
  VirtualPads pads;
};

// The attract loop probes the joystick once when it starts and each game
// once when it begins; a pad plugged in between, or again after being
// pulled out, must not wait for the next probe.
TEST_F(SdlLiveJoystickService, APadPluggedInAnyTimeIsPlayedAtOnceAndUnpluggedStopsTheShip) {
  JoystickDetect();  // the title, nothing plugged in
  EXPECT_EQ(StickX(), 0);
  EXPECT_EQ(JoystickFire(), 0);

  SDL_Joystick* pad = pads.Plug(true);
  ASSERT_NE(pad, nullptr);
  VirtualPads::Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(JoystickFire(), 1) << "the button starts a game from the title";
  VirtualPads::Button(pad, SDL_CONTROLLER_BUTTON_A, false);

  JoystickDetect();  // the game begins
  struct Case {
    const char* what;
    int16_t stick;
    int32_t x;
  } cases[] = {{"full right", 32767, 8}, {"full left", -32768, -8}, {"drifting", 2500, 0}};
  for (const Case& c : cases) {
    VirtualPads::Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    EXPECT_EQ(StickX(), c.x) << c.what;
  }
  VirtualPads::Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  VirtualPads::Button(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  EXPECT_EQ(StickX(), 8);
  EXPECT_EQ(JoystickFire(), 1);

  VirtualPads::Unplug(pad);
  EXPECT_EQ(StickX(), 0) << "the ship stops";
  EXPECT_EQ(JoystickFire(), 0) << "no shot";

  SDL_Joystick* again = pads.Plug(true, "pad again");
  ASSERT_NE(again, nullptr);
  VirtualPads::Axis(again, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(StickX(), -8) << "with no new probe";
}

}  // namespace
}  // namespace platform::live
