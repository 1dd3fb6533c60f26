// Starting and stopping the Win32 backend, the clock and close requests.
#include "platform/win32/win32_platform.h"

#include <cstdio>

#include "platform/win32/backend.h"

namespace platform::win32 {

namespace {

Win32Platform* gLive = nullptr;
HANDLE gShutDown = nullptr;  // set when the backend has stopped

// A GUI program has no console of its own; started from one, it writes its
// messages (--help, errors) there, unless they were sent elsewhere.
struct ConsoleOutput {
  ConsoleOutput() {
    const bool out = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool err = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
} gConsoleOutput;

// Ctrl+C, Ctrl+Break and the console's close are a close request, as
// closing the window is: every module shuts down and the settings are
// saved. Windows ends the program when a close returns, so that one waits
// for the shutdown.
BOOL WINAPI ConsoleControl(DWORD type) {
  if (!gLive) return FALSE;
  gLive->RaiseCloseRequest();
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
    WaitForSingleObject(gShutDown, 4000);
  return TRUE;
}

}  // namespace

Win32Platform::Win32Platform(const Options& options) : options_(options) {
  services_ = ServicesWith(&store_);
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&start_);
  closeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

Win32Platform::~Win32Platform() {
  if (gLive == this) {
    SetConsoleCtrlHandler(ConsoleControl, FALSE);
    gLive = nullptr;
  }
  if (auto audio = audio_.lock()) CloseAudioOutput(*audio);
  screen_->host = nullptr;
  screen_->SetPalette(nullptr, nullptr);
  for (const RealDialog& d : realDialogs_) ::DestroyWindow(d.hwnd);
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (icon_) DestroyIcon(icon_);
  if (classRegistered_) UnregisterClassW(L"ZentrovaWindow", GetModuleHandleW(nullptr));
  timeEndPeriod(1);
  if (closeEvent_) CloseHandle(closeEvent_);
  if (gShutDown) SetEvent(gShutDown);
}

bool Win32Platform::Start(std::string* error) {
  // The frame's own pixels, unscaled by the system: the backend scales.
  SetProcessDPIAware();
  timeBeginPeriod(1);
  ReadDesktop();
  screen_->host = this;
  screen_->Resize(desktopWidth_, desktopHeight_);
  screen_->bits = 32;
  if (!gShutDown) gShutDown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(gShutDown);
  gLive = this;
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
  (void)error;
  return true;
}

uint32_t Win32Platform::TickCount() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<uint32_t>((now.QuadPart - start_.QuadPart) * 1000 / frequency_.QuadPart);
}

void Win32Platform::RaiseCloseRequest() {
  closeRequested_ = true;
  SetEvent(closeEvent_);
}

void Win32Platform::RequestClose() { RaiseCloseRequest(); }

void Win32Platform::PostQuitMessage(int32_t exitCode) {
  quitting_ = true;
  queue_.push_back({0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0});
}

int32_t Win32Platform::CreateSoundDevice(SoundDevice** out) {
  *out = nullptr;
  std::shared_ptr<AudioOutput> audio = audio_.lock();
  if (!audio) {
    std::string error;
    audio = OpenAudioOutput(&error);
    if (!audio) return kErrNoDevice;
    audio_ = audio;
  }
  *out = NewSoundDevice(audio);
  return S_OK;
}

std::unique_ptr<Backend> Create(const Options& options, std::string* error) {
  auto p = std::make_unique<Win32Platform>(options);
  if (!p->Start(error)) return nullptr;
  return p;
}

}  // namespace platform::win32
