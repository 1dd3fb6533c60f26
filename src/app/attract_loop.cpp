// The main loop between start-up and shutdown: the attract screens above the
// menu bar, and the four choices, the space bar and the joystick button.
#include "app/attract_loop.h"

#include "app/game.h"
#include "base/game_utils.h"
#include "display/screen.h"
#include "frontend/attract_screens.h"
#include "frontend/buttons.h"
#include "frontend/main_window.h"
#include "input/input.h"
#include "settings/preferences.h"

namespace {

// Sixteenths of a second without a redraw before the next screen comes up
// by itself (450 seconds).
constexpr uint32_t kIdleTicks = 7200;

}  // namespace

void AttractLoop() {
  JoystickDetect();
  if (gMainWindow) gMainWindow->Show(1);

  int32_t screenIndex = 0;
  bool redraw = true;
  uint32_t shownAt = GameTicks();
  bool leave = false;
  while (!leave) {
    if (redraw && !QuitRequested) {
      ScreenClearAll();
      AttractScreens[screenIndex]();
      DrawButtons(MenuBar);
      ScreenPresent();
      shownAt = GameTicks();
    }
    PumpMessages();
    leave = QuitRequested != 0;

    int32_t choice = PickButton(MenuBar, 0, 0);  // -1 at once unless the button is down
    if (GameTicks() - shownAt > kIdleTicks) choice = kChoiceNextScreen;
    // The space bar and the joystick button override the menu.
    if (FirstKeyChar() == ' ' || JoystickFire()) choice = kChoiceNewGame;
    redraw = false;

    switch (choice) {
      case kChoiceQuit:
        leave = true;
        break;
      case kChoicePreferences:
        ShowPreferences();
        redraw = true;
        break;
      case kChoiceNextScreen:
        screenIndex = (screenIndex + 1) % kAttractScreenCount;
        redraw = true;
        break;
      case kChoiceNewGame:
        // SHIFT held at this moment skips the hyperspace introduction.
        RunGame(!ShiftDown());
        screenIndex = 0;  // back to the title screen with the Hall of Fame
        redraw = true;
        break;
      default:
        break;
    }
  }
}
