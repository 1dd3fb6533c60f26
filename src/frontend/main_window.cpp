// Module 2: the main window, the 256-colour mode and the menu bar.
#include "frontend/main_window.h"

#include "frontend/game_utils.h"
#include "runtime/runtime.h"

IStdWindow* gMainWindow = nullptr;
ButtonList MenuBar = nullptr;

namespace {

constexpr uint32_t kTitleString = 0;

}  // namespace

Status MainWindowInit() {
  char title[256];
  LoadGameString(kTitleString, title, sizeof title);

  Status status = gRuntime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                           reinterpret_cast<void**>(&gMainWindow));
  if (Succeeded(status)) {
    // Hidden for now: the attract loop shows it.
    gMainWindow->Create(CreateFramed, 100, 100, 640, 480, title, 0);

    // The desktop's own size, at 256 colours.
    IVideoModes* modes = nullptr;
    status = gRuntime->QueryInterface(IID_IVideoModes, reinterpret_cast<void**>(&modes));
    if (Succeeded(status)) {
      status = modes->SetVideoMode(-1, -1, 8);
      modes->Release();
    }
  }

  // --- The menu bar (NewButtonList and its four buttons) is built here. ---

  return status;
}

void MainWindowShutdown() {
  // --- The menu bar is freed here (FreeButtonList), before the window goes. ---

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
