// Pacing and presentation.
#include <stb_image_write.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/backend.h"

namespace platform::sdl {

namespace {

uint64_t NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void SleepNanos(uint64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

}  // namespace

void SdlPlatform::Flush() {
  ++framesFlushed_;
  bool shot = framesFlushed_ == shotFrame_;
  if (!pacer_.PresentDue() && !shot) {
    pacer_.Skipped();
    return;
  }
  pacer_.Presented();
  Render(shot ? shotPath_ : std::string());
}

int32_t SdlPlatform::WaitForVerticalBlank() {
  uint64_t wait = pacer_.NextWait(NowNanos());
  if (wait > 0) SleepNanos(wait);
  ++framesWaited_;
  CheckFrameBound();
  return S_OK;
}

// --max-frames: that many blanks, or that many frames' worth of time for a
// run that waits on events and waits for no blank (the title screens).
void SdlPlatform::CheckFrameBound() {
  if (options_.maxFrames < 0 || frameBoundReached_) return;
  uint64_t boundMs = static_cast<uint64_t>(options_.maxFrames) * 1000 / FramePacer::kRate;
  if (static_cast<int64_t>(framesWaited_) >= options_.maxFrames || TickCount() >= boundMs) {
    frameBoundReached_ = true;
    RequestClose();
  }
}

// Draws the screen into the window and swaps; with a path, also writes what
// was drawn to a PNG file first.
bool SdlPlatform::Render(const std::string& shot, std::string* error) {
  WindowRecord* main = Main();
  if (!main || !main->visible || main->minimized || X11Window::DisplayLost()) {
    if (error) *error = "no visible window";
    return false;
  }
  if (shot.empty() && RenderByX()) return true;
  if (!StartPresenter(error)) return false;
  gl_.MakeCurrent();
  SDL_PumpEvents();  // takes in a size change the window system has made
  if (lastDrawnByX_) presenter_.Invalidate();
  lastDrawnByX_ = false;
  int dw = 0, dh = 0;
  gl_.DrawableSize(&dw, &dh);
  // A dialog drawn last time left itself beside the frame too.
  bool damaged = dialogsDrawn_;
  if (Stretched()) {
    presenter_.Draw(*screen_, {0, 0, screen_->width, screen_->height}, StretchView(dw, dh), dw,
                    dh, GlPresenter::Filter::Smooth, damaged);
  } else {
    ScaleMap map = WindowMap();
    presenter_.Draw(*screen_, main->rect,
                    {map.offsetX, map.offsetY, main->rect.Width() * map.n,
                     main->rect.Height() * map.n},
                    dw, dh, GlPresenter::Filter::Sharp, damaged);
  }
  dialogsDrawn_ = DialogsOpen() && StartPainter();
  if (dialogsDrawn_) painter_.Draw(DialogState(), box_, &dialogInput_, scale_);
  UpdateCursor();
  lastRenderTicks_ = SDL_GetTicks();
  bool ok = true;
  if (!shot.empty()) {
    std::vector<uint8_t> rgb = GlPresenter::ReadPixels(dw, dh);
    ok = stbi_write_png(shot.c_str(), dw, dh, 3, rgb.data(), dw * 3) != 0;
    if (!ok) {
      if (error) *error = "cannot write " + shot;
      else std::fprintf(stderr, "zentrova: cannot write %s\n", shot.c_str());
    }
  }
  gl_.Swap();
  frontLost_ = false;
  Presented();
  return ok;
}

// The frame alone, at a whole-number scale, when the X server can take it
// straight.
bool SdlPlatform::RenderByX() {
  if (!xPresenter_.Attached() || Stretched() || DialogsOpen()) return false;
  SDL_PumpEvents();  // takes in a size change the window system has made
  int dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &dw, &dh);
  if (!lastDrawnByX_ || frontLost_) xPresenter_.Invalidate();
  ScaleMap map = WindowMap();
  if (!xPresenter_.Draw(*screen_, Main()->rect, map.n, map.offsetX, map.offsetY, dw, dh))
    return false;
  lastDrawnByX_ = true;
  frontLost_ = false;
  dialogsDrawn_ = false;
  UpdateCursor();
  lastRenderTicks_ = SDL_GetTicks();
  Presented();
  // The first frame is out: now the OpenGL driver can load.
  if (!gl_.Ready()) {
    firstFrameBeforeGl_ = firstFrameBeforeGl_ || framesPresented_ == 1;
    StartGl();
  }
  return true;
}

void SdlPlatform::Presented() {
  ++framesPresented_;
  if (framesPresented_ == 1 && std::getenv("ZT_SDL_MARK_FIRST_FRAME")) {
    // Start-up benches: when the first frame went out, on the wall clock.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::fprintf(stderr, "zentrova: first frame at %lld.%09ld\n", static_cast<long long>(ts.tv_sec),
                 ts.tv_nsec);
  }
}

}  // namespace platform::sdl
