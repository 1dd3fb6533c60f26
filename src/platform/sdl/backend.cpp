// Starting and stopping SDL, and the backend's entry points.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/port/file_store.h"
#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {

namespace {
SdlPlatform* gLive = nullptr;  // for CaptureWindowPng
}  // namespace

SdlPlatform::SdlPlatform(const Options& options) : options_(options) {
  services_ = ServicesWith(&store_);
}

bool SdlPlatform::Start(std::string* error) {
  // Our own handlers turn the signals into a close request; SDL's would
  // post a quit event that skips the window's close handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  // With no display SDL falls back to a driver that shows nothing; a run
  // nobody can see is no run, unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && !(asked && *asked) &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    *error = "no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)";
    return false;
  }
  startTicks_ = SDL_GetTicks();
  const char* present = std::getenv("ZT_SDL_PRESENT");
  bool glAsked = present && std::strcmp(present, "gl") == 0;
  // On X the window starts without OpenGL and its first frame goes as an X
  // image; OpenGL comes after it (see StartGl).
  bool onX = driver && std::strcmp(driver, "x11") == 0;
  uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (onX && !glAsked) {
    window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                               480, flags);
    if (window_ && !xPresenter_.Attach(window_)) {
      // Still hidden: a window made for OpenGL can take its place unseen.
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
  }
  if (!window_) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                               480, flags | SDL_WINDOW_OPENGL);
    if (!window_) {
      *error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    if (!gl_.CreateSdl(window_, error)) return false;
  }
  if (x11_.Attach(window_)) X11Window::InstallErrorHandlers();
  if (gl_.Ready()) {
    ChooseVsync();
    if (!StartPresenter(error)) return false;
  }
  // The dialog painter starts with the first dialog: most runs never open
  // one, and it costs a font atlas and compiled shaders.

  ReadDesktop();
  screen_->host = this;
  screen_->Resize(desktopWidth_, desktopHeight_);
  screen_->bits = desktopBits_;

  // No joystick support is no error: the game has the mouse and keys.
  std::string base = store::BaseFolder();
  pads_.Start(base.empty() ? base : base + "/gamecontrollerdb.txt", stderr);
  // No audio is no error: the game runs silent.
  SDL_InitSubSystem(SDL_INIT_AUDIO);

  InstallCloseSignals();
  TakeCloseRequest();

  gLive = this;
  if (const char* shot = std::getenv("ZT_SDL_SCREENSHOT")) shotPath_ = shot;
  if (const char* n = std::getenv("ZT_SDL_SCREENSHOT_FRAME")) shotFrame_ = std::atoll(n);
  return true;
}

void SdlPlatform::Stop() {
  if (gLive == this) gLive = nullptr;
  RestoreCloseSignals();
  if (auto audio = audio_.lock()) CloseAudioOutput(*audio);
  if (X11Window::DisplayLost()) {
    // Nothing more can be shown or closed on a display that is gone; the
    // program has saved what it keeps, and ends as a failed run.
    std::fflush(nullptr);
    _exit(1);
  }
  pads_.Stop();
  screen_->host = nullptr;
  screen_->SetPalette(nullptr, nullptr);
  if (gl_.Ready()) {
    gl_.MakeCurrent();
    painter_.Shutdown();
    presenter_.Shutdown();
    presenterStarted_ = presenterFailed_ = false;
    gl_.Destroy();
  }
  xPresenter_.Detach();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_Quit();
  videoStarted_ = false;
}

bool SdlPlatform::ChooseVsync() {
  // The 60 Hz pace comes from the frame pacer either way; a monitor slower
  // than that would hold every frame back, so it gets no vsync.
  SDL_DisplayMode current{};
  bool slowMonitor = SDL_GetCurrentDisplayMode(0, &current) == 0 &&
                     current.refresh_rate > 0 && current.refresh_rate < 59;
  return gl_.SetVsync(!slowMonitor);
}

// After the first X frame: with vsync to wait for, frames go through OpenGL
// from now on; without, OpenGL draws only dialogs, the stretched mode and
// captures, and its shader is compiled when first needed.
bool SdlPlatform::StartGl(std::string* error) {
  if (gl_.Ready()) return true;
  if (glFailed_) {
    if (error) *error = "no OpenGL";
    return false;
  }
  std::string why;
  if (!gl_.CreateX(window_, &why)) {
    glFailed_ = true;
    if (error) *error = why;
    else std::fprintf(stderr, "zentrova: OpenGL cannot draw: %s\n", why.c_str());
    return false;
  }
  if (ChooseVsync()) xPresenter_.Detach();
  return true;
}

void SdlPlatform::ReadDesktop() {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  displayIndex_ = index < 0 ? 0 : index;
  SDL_Rect bounds{0, 0, 640, 480};
  SDL_GetDisplayBounds(displayIndex_, &bounds);
  desktopX_ = bounds.x;
  desktopY_ = bounds.y;
  monitorWidth_ = bounds.w;
  monitorHeight_ = bounds.h;
  scale_ = EffectiveScale(options_.port.scale, bounds.w, bounds.h);
  desktopWidth_ = VirtualLength(bounds.w, scale_);
  desktopHeight_ = VirtualLength(bounds.h, scale_);
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(displayIndex_, &mode) == 0) {
    desktopBits_ = SDL_BYTESPERPIXEL(mode.format) * 8;
    if (desktopBits_ == 0) desktopBits_ = 32;
  }
}

bool CaptureWindowPng(const std::string& path, std::string* error) {
  if (!gLive) {
    *error = "the SDL backend is not running";
    return false;
  }
  return gLive->Capture(path, error);
}

int64_t PresentedFrameCount() { return gLive ? gLive->FramesPresented() : 0; }

bool PresentsThroughX() { return gLive && gLive->PresentsThroughX(); }
SDL_Window* LiveWindow() { return gLive ? gLive->Window() : nullptr; }
bool FirstFrameBeforeOpenGl() { return gLive && gLive->FirstFrameBeforeOpenGl(); }

std::unique_ptr<Backend> Create(const Options& options, std::string* error) {
  auto p = std::make_unique<SdlPlatform>(options);
  if (!p->Start(error)) return nullptr;
  return p;
}

}  // namespace platform::sdl
