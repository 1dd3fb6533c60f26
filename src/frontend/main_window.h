// The main window, the 256-colour mode and the menu bar.
#pragma once

#include "frontend/buttons.h"
#include "runtime/interfaces.h"

extern IStdWindow* gMainWindow;
extern ButtonList MenuBar;

enum : int32_t { kChoiceNone = -1, kChoiceQuit = 0, kChoicePreferences = 1,
                 kChoiceNextScreen = 2, kChoiceNewGame = 3 };

Status MainWindowInit();
void MainWindowShutdown();
