// Looks at what the sdl_smoke run saw of the real program: its screenshot
// must show something, not one flat colour, and the X server's screen the
// whole frame. Skipped outside that run.
#include <gtest/gtest.h>
#include <stb_image.h>

// After gtest: X's macros would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <set>

TEST(SdlSmokeShot, ProgramShowedMoreThanOneColour) {
  const char* path = std::getenv("ZT_SDL_SHOT_CHECK");
  if (!path) GTEST_SKIP() << "runs from sdl_smoke";
  int w = 0, h = 0, n = 0;
  uint8_t* rgb = stbi_load(path, &w, &h, &n, 3);
  ASSERT_NE(rgb, nullptr) << path;
  std::set<uint32_t> colours;
  size_t lit = 0;
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    uint32_t c = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    colours.insert(c);
    lit += c != 0;
  }
  stbi_image_free(rgb);
  EXPECT_GE(colours.size(), 3u);
  EXPECT_GT(lit, static_cast<size_t>(w) * h / 100);  // more than a stray pixel or two
}

// What the X server shows while the real program rests on its title, in the
// full screen of a first start: the frame must cover its place at the
// monitor's scale, not stay at the window's first 640 x 480 (nothing new is
// presented on the title, so only a redraw on exposure puts it there).
TEST(SdlSmokeScreen, TheFirstFullScreenShowsTheWholeFrame) {
  if (!std::getenv("ZT_SDL_SCREEN_CHECK")) GTEST_SKIP() << "runs from sdl_smoke";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window root = DefaultRootWindow(display);
  XWindowAttributes a{};
  XGetWindowAttributes(display, root, &a);
  ASSERT_GT(a.width, 700);
  ASSERT_GT(a.height, 600);
  XImage* image = XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  size_t beyond = 0;  // lit pixels right of and below the first window's size
  for (int y = 600; y < a.height; ++y)
    for (int x = 700; x < a.width; ++x) beyond += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  XCloseDisplay(display);
  EXPECT_GT(beyond, 1000u);
}
