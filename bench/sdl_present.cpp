// The SDL backend's present path on a real GL context (run it under Xvfb,
// e.g. `xvfb-run -a bench/bench_sdl_present`; without a display every case
// is skipped): a 640 x 480 frame copied into the screen, uploaded, mapped
// through the palette and swapped, with and without a palette change, beside
// a bare copy of the frame's bytes in the same run. Also the backend's
// start-up to its first presented frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "ratio_report.h"

namespace {

intptr_t Proc(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::Os().Windows().DefWindowProc(w, m, wp, lp);
}

// A window with a frame ready to present, as the game has it.
struct Scene {
  platform::WindowHandle window = 0;
  platform::ScreenDevice* device = nullptr;
  platform::Surface* primary = nullptr;
  platform::Surface* back = nullptr;
  platform::Clipper* clipper = nullptr;
  platform::PaletteObject* palettes[2] = {};

  bool Start(std::string* error) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!platform::Init(platform::Options{}, error)) return false;
    const platform::Platform& os = platform::Os();
    platform::ClassAtom atom = os.Windows().RegisterWindowClass("StdWnd", &Proc, nullptr);
    window = os.Windows().CreateWindow(0, atom, "bench", platform::kStyleCaption, 100, 100, 640, 480);
    os.Windows().ShowWindow(window, platform::kShowShow);
    os.Screen().CreateScreenDevice(&device);
    device->CreatePrimarySurface(&primary);
    device->CreateSurface(640, 480, &back);
    device->CreateClipper(&clipper);
    clipper->SetWindow(window);
    primary->SetClipper(clipper);
    for (int p = 0; p < 2; ++p) {
      platform::PaletteEntry entries[256];
      for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(p * 100), 1};
      device->CreatePalette(entries, &palettes[p]);
    }
    primary->SetPalette(palettes[0]);
    uint8_t* bits = nullptr;
    back->Lock(&bits, nullptr);
    for (int i = 0; i < 640 * 480; ++i) bits[i] = static_cast<uint8_t>(10 + i % 200);
    back->Unlock();
    return true;
  }
  void Present() {
    Point origin;
    platform::Os().Windows().ClientToScreen(window, &origin);
    primary->Blt({origin.x, origin.y, origin.x + 640, origin.y + 480}, back, {0, 0, 640, 480});
    device->Flush();
  }
  void Stop() {
    for (auto* p : palettes)
      if (p) p->Release();
    if (clipper) clipper->Release();
    if (back) back->Release();
    if (primary) primary->Release();
    if (device) device->Release();
    platform::Shutdown();
  }
};

void BM_PresentFrame(benchmark::State& state) {
  Scene scene;
  std::string error;
  if (!scene.Start(&error)) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  for (auto _ : state) scene.Present();
  scene.Stop();
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFrameNewPalette(benchmark::State& state) {
  Scene scene;
  std::string error;
  if (!scene.Start(&error)) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  int n = 0;
  for (auto _ : state) {
    scene.primary->SetPalette(scene.palettes[++n & 1]);
    scene.Present();
  }
  scene.Stop();
}
BENCHMARK(BM_PresentFrameNewPalette)->Unit(benchmark::kMicrosecond);

// From nothing to the first frame on screen: SDL, window, GL context and
// shaders, screen objects, one present.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Scene scene;
    std::string error;
    if (!scene.Start(&error)) {
      state.SkipWithError(("no display: " + error).c_str());
      return;
    }
    scene.Present();
    state.PauseTiming();
    scene.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyBaseline(benchmark::State& state) {
  bench::CopyBytes(state, 640 * 480);
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The start-up has no bare-copy counterpart.
  bench::RatioReporter reporter("BM_CopyBaseline", {"StartUp"});
  return bench::RunWithRatios(&argc, argv, &reporter);
}
