// The baseline of bench/desktop_costs.sh: the least an SDL2 + OpenGL 3.3
// program can do at 60 Hz. One window (borderless at the top-left corner, so
// that it covers a desktop of its size as the game's full screen does),
// cleared and swapped every frame on the same absolute 60 Hz schedule the
// game keeps. Runs until closed or sent SIGTERM / SIGINT, or for N frames
// (the start-up baseline). With --surface it uses no GL at all: the window's
// own surface is filled and shown, which tells what the GL path itself costs.
//
//   bench_bare_gl_window [--size WxH] [--windowed] [--frames N] [--surface]
#include <SDL.h>
#include <SDL_opengl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

uint64_t Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void SleepUntil(uint64_t deadline) {
  timespec ts{static_cast<time_t>(deadline / 1000000000u),
              static_cast<long>(deadline % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !gStop) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1024, height = 768;
  bool windowed = false, surface = false;
  uint64_t frames = 0;  // 0: until stopped
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    } else if (std::strcmp(argv[i], "--windowed") == 0) {
      windowed = true;
    } else if (std::strcmp(argv[i], "--surface") == 0) {
      surface = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr,
                   "usage: bench_bare_gl_window [--size WxH] [--windowed] [--frames N] [--surface]\n");
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Otherwise SDL puts a GL renderer behind the window surface.
  if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = (surface ? 0u : static_cast<Uint32>(SDL_WINDOW_OPENGL)) |
                 (windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
  int at = windowed ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : 0;
  SDL_Window* window = SDL_CreateWindow("bare", at, at, width, height, flags);
  if (!window) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext gl = nullptr;
  if (!surface) {
    gl = SDL_GL_CreateContext(window);
    if (!gl) {
      std::fprintf(stderr, "bare: %s\n", SDL_GetError());
      return 1;
    }
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }

  const uint64_t origin = Now();
  for (uint64_t frame = 1; !gStop; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) gStop = 1;
    }
    if (gl) {
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window);
    } else if (SDL_Surface* shown = SDL_GetWindowSurface(window)) {
      SDL_FillRect(shown, nullptr, 0);
      SDL_UpdateWindowSurface(window);
    } else {
      std::fprintf(stderr, "bare: %s\n", SDL_GetError());
      return 1;
    }
    if (frame == 1 && std::getenv("ZT_SDL_MARK_FIRST_FRAME")) {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      std::fprintf(stderr, "bare: first frame at %lld.%09ld\n", static_cast<long long>(ts.tv_sec),
                   ts.tv_nsec);
    }
    if (frame == frames) break;
    SleepUntil(origin + frame * 1000000000u / 60);
  }
  if (gl) SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
