/*
 * Tests of rescomp::ScaleIcon and rescomp::WriteAppIcons on square RGBA byte buffers. They check
 * that a whole-multiple scale repeats pixels exactly, that shrinking averages colour by coverage
 * without darkening transparent edges, and that fractional ratios blend by area. The last test
 * checks that one four-channel PNG is written for each theme size under a size-named folder.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "app_icons.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<uint8_t>;

// Builds side * side pixels, each a copy of the four given bytes.
Pixels Uniform(int side, std::initializer_list<uint8_t> rgba) {
  Pixels p;
  for (int i = 0; i < side * side; ++i) p.insert(p.end(), rgba);
  return p;
}

TEST(AppIcons, WholeMultiplesRepeatPixelsExactly) {
  // A 2 x 2 picture of four colours, one of them half transparent.
  Pixels src = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
  Pixels big = rescomp::ScaleIcon(src, 2, 8);
  ASSERT_EQ(big.size(), 8u * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(big[(y * 8 + x) * 4 + c], src[((y / 4) * 2 + x / 4) * 4 + c]) << x << "," << y;
  EXPECT_EQ(rescomp::ScaleIcon(src, 2, 2), src);
}

TEST(AppIcons, ShrinkingAveragesWithoutDarkeningTheEdges) {
  // Opaque red beside fully transparent black: the colour stays red and only
  // the coverage halves.
  Pixels src = {200, 0, 0, 255, 0, 0, 0, 0, 200, 0, 0, 255, 0, 0, 0, 0};
  // Alpha 255 and 0 average to 127.5, expected as 128, while colour is weighted by alpha, so red
  // stays 200 instead of falling to 100.
  EXPECT_EQ(rescomp::ScaleIcon(src, 2, 1), (Pixels{200, 0, 0, 128}));
  EXPECT_EQ(rescomp::ScaleIcon(Uniform(2, {0, 0, 0, 0}), 2, 1), (Pixels{0, 0, 0, 0}));
}

TEST(AppIcons, FractionalRatiosKeepAUniformPictureUniform) {
  for (int to : {16, 48}) {
    EXPECT_EQ(rescomp::ScaleIcon(Uniform(32, {10, 20, 30, 255}), 32, to),
              Uniform(to, {10, 20, 30, 255}))
        << to;
  }
  // Every output pixel of 32 -> 48 covers either one source pixel or two
  // halves; a column of black beside white shows exactly that.
  Pixels stripes;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) stripes.insert(stripes.end(), {uint8_t(x ? 255 : 0), 0, 0, 255});
  // Two columns spread over three: the middle output pixel takes half of each, (0 + 255) / 2,
  // expected as 128.
  Pixels out = rescomp::ScaleIcon(stripes, 2, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 128);
  EXPECT_EQ(out[8], 255);
}

TEST(AppIcons, WritesEveryThemeSize) {
  fs::path dir = fs::temp_directory_path() / ("zt_icons_" + std::to_string(::getpid()));
  std::string error;
  Pixels icon = Uniform(32, {1, 2, 3, 255});
  ASSERT_TRUE(rescomp::WriteAppIcons(icon, 32, dir.string(), "org.example.Game", &error))
      << error;
  for (int size : rescomp::kAppIconSizes) {
    std::string path = (dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                        "org.example.Game.png")
                           .string();
    int w = 0, h = 0, n = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(data, nullptr) << path;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    EXPECT_EQ(n, 4) << "the icons keep their transparency";
    stbi_image_free(data);
  }
  // Ten bytes cannot hold a 32 x 32 RGBA picture, so the write must fail.
  EXPECT_FALSE(rescomp::WriteAppIcons(Pixels(10, 0), 32, dir.string(), "x", &error));
  fs::remove_all(dir);
}

}  // namespace
