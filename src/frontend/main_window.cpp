// The main window, the 256-colour mode and the menu bar.
#include "frontend/main_window.h"

#include "base/game_utils.h"
#include "input/input.h"
#include "runtime/runtime.h"

IStdWindow* gMainWindow = nullptr;
ButtonList MenuBar = nullptr;

namespace {

constexpr uint32_t kTitleString = 0;
constexpr uint32_t kFirstMenuString = 7;  // "QUIT", then the other three in order

}  // namespace

Status MainWindowInit() {
  ResetInput();
  char title[256];
  LoadGameString(kTitleString, title, sizeof title);

  Status status = gRuntime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                           reinterpret_cast<void**>(&gMainWindow));
  if (Succeeded(status)) {
    // Created hidden; the mode change below puts it back in place, shown.
    gMainWindow->Create(CreateFramed, 100, 100, 640, 480, title, 0);

    // The desktop's own size, at 256 colours.
    IVideoModes* modes = nullptr;
    status = gRuntime->QueryInterface(IID_IVideoModes, reinterpret_cast<void**>(&modes));
    if (Succeeded(status)) {
      status = modes->SetVideoMode(-1, -1, 8);
      modes->Release();
    }
  }

  // The menu bar along the bottom rows: QUIT, PREFERENCES, NEXT SCREEN and
  // NEW GAME, whose indices are the attract loop's choice codes.
  MenuBar = NewButtonList();
  for (int32_t k = 0; k < 4; ++k) {
    char label[256];
    LoadGameString(kFirstMenuString + static_cast<uint32_t>(k), label, sizeof label);
    AddButton(MenuBar, label, 165 * k, 459, 145, 20);
  }

  return status;
}

void MainWindowShutdown() {
  FreeButtonList(MenuBar);
  MenuBar = nullptr;

  IVideoModes* modes = nullptr;
  if (gRuntime &&
      Succeeded(gRuntime->QueryInterface(IID_IVideoModes, reinterpret_cast<void**>(&modes)))) {
    modes->RestoreVideoMode();
    modes->Release();
  }
  if (gMainWindow) {
    gMainWindow->Destroy();
    // The last reference: the window gives back its displays here.
    SafeRelease(gMainWindow);
  }
}
