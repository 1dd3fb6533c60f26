// Looks at the screenshot the sdl_smoke run took of the real program: it
// must show something, not one flat colour. Skipped outside that run.
#include <gtest/gtest.h>
#include <stb_image.h>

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
