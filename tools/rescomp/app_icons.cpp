#include "app_icons.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>

namespace rescomp {

const int kAppIconSizes[6] = {16, 32, 48, 64, 128, 256};

std::vector<uint8_t> ScaleIcon(const std::vector<uint8_t>& rgba, int from, int to) {
  std::vector<uint8_t> out(static_cast<size_t>(to) * to * 4, 0);
  if (to % from == 0) {
    const int k = to / from;
    for (int y = 0; y < to; ++y)
      for (int x = 0; x < to; ++x)
        for (int c = 0; c < 4; ++c)
          out[(static_cast<size_t>(y) * to + x) * 4 + c] =
              rgba[(static_cast<size_t>(y / k) * from + x / k) * 4 + c];
    return out;
  }
  // Area average in units of 1 / (from * to) of a pixel: output pixel i spans
  // [i * from, (i + 1) * from) and source pixel j spans [j * to, (j + 1) * to).
  auto overlap = [&](int i, int j) {
    int lo = std::max(i * from, j * to);
    int hi = std::min((i + 1) * from, (j + 1) * to);
    return hi > lo ? hi - lo : 0;
  };
  for (int y = 0; y < to; ++y) {
    for (int x = 0; x < to; ++x) {
      double sum[4] = {0, 0, 0, 0};
      double area = 0;
      for (int sy = y * from / to; sy < from && sy * to < (y + 1) * from; ++sy) {
        for (int sx = x * from / to; sx < from && sx * to < (x + 1) * from; ++sx) {
          double w = double(overlap(y, sy)) * overlap(x, sx);
          const uint8_t* p = &rgba[(static_cast<size_t>(sy) * from + sx) * 4];
          double a = p[3] / 255.0;
          for (int c = 0; c < 3; ++c) sum[c] += w * a * p[c];
          sum[3] += w * p[3];
          area += w;
        }
      }
      uint8_t* q = &out[(static_cast<size_t>(y) * to + x) * 4];
      double alpha = sum[3] / area;
      for (int c = 0; c < 3; ++c) {
        double v = alpha > 0 ? sum[c] / area / (alpha / 255.0) : 0;
        q[c] = static_cast<uint8_t>(std::min(255.0, v + 0.5));
      }
      q[3] = static_cast<uint8_t>(std::min(255.0, alpha + 0.5));
    }
  }
  return out;
}

bool WriteAppIcons(const std::vector<uint8_t>& rgba, int side, const std::string& dir,
                   const std::string& name, std::string* error) {
  if (side <= 0 || rgba.size() != static_cast<size_t>(side) * side * 4) {
    *error = "the application icon is not a square RGBA picture";
    return false;
  }
  for (int size : kAppIconSizes) {
    std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/" + name + ".png";
    std::vector<uint8_t> pixels = ScaleIcon(rgba, side, size);
    if (ec || !stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4)) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace rescomp
