/*
 * Turns one square RGBA picture into desktop icon files: a PNG per size in a theme folder tree,
 * and a Windows .ico holding six sizes. Both writers first check that the buffer holds side × side
 * × 4 bytes, then call ScaleIcon once per size. The .ico path packs the small sizes as bottom-up
 * BGRA bitmaps through IconBitmap and the 256 px size as PNG bytes, then writes a directory whose
 * offsets follow the images in the same order.
 */
#include "app_icons.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rescomp {

const int kAppIconSizes[6] = {16, 32, 48, 64, 128, 256};

std::vector<uint8_t> ScaleIcon(const std::vector<uint8_t>& rgba, int from, int to) {
  std::vector<uint8_t> out(static_cast<size_t>(to) * to * 4, 0);
  // Whole-multiple enlargement, including to == from (k = 1): each output pixel copies source
  // pixel (y / k, x / k), so 32 to 64 gives k = 2 and every source pixel fills a 2 × 2 block.
  // Shrinking always takes the averaging path below.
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
      // Starts at the first source pixel that can overlap and stops once a source pixel begins
      // past this output pixel's end; for 32 to 48, output row 1 spans [32, 64) and takes source
      // rows 0 and 1, each overlapping by 16.
      for (int sy = y * from / to; sy < from && sy * to < (y + 1) * from; ++sy) {
        for (int sx = x * from / to; sx < from && sx * to < (x + 1) * from; ++sx) {
          double w = double(overlap(y, sy)) * overlap(x, sx);
          const uint8_t* p = &rgba[(static_cast<size_t>(sy) * from + sx) * 4];
          double a = p[3] / 255.0;
          // Colour is weighted by alpha as well as area, while alpha itself is weighted by area
          // only.
          for (int c = 0; c < 3; ++c) sum[c] += w * a * p[c];
          sum[3] += w * p[3];
          area += w;
        }
      }
      uint8_t* q = &out[(static_cast<size_t>(y) * to + x) * 4];
      double alpha = sum[3] / area;
      for (int c = 0; c < 3; ++c) {
        // Dividing the averaged premultiplied colour by the average alpha undoes the weighting; a
        // fully transparent result gets black.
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
    // A directory failure is kept in ec and reported together with a failed PNG write below.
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

namespace {

void PutLe(std::vector<uint8_t>* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 32-bit bitmap as an icon holds it: the header with twice the height
// (colour and mask), the colour rows from the bottom in BGRA, then a mask
// of nothing, as the alpha says what is seen.
std::vector<uint8_t> IconBitmap(const std::vector<uint8_t>& rgba, int size) {
  std::vector<uint8_t> out;
  // Header: size 40, width, height doubled for the colour and mask halves, one plane, 32 bits per
  // pixel; the six zero fields follow.
  PutLe(&out, 40, 4);
  PutLe(&out, static_cast<uint32_t>(size), 4);
  PutLe(&out, static_cast<uint32_t>(size * 2), 4);
  PutLe(&out, 1, 2);
  PutLe(&out, 32, 2);
  for (int i = 0; i < 6; ++i) PutLe(&out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  // Mask rows are one bit per pixel padded to whole 32-bit words: 16 or 24 px take 4 bytes a row,
  // 48 px take 8.
  const size_t maskRow = static_cast<size_t>((size + 31) / 32 * 4);
  out.resize(out.size() + maskRow * size, 0);
  return out;
}

}  // namespace

bool WriteWindowsIcon(const std::vector<uint8_t>& rgba, int side, const std::string& path,
                      std::string* error) {
  if (side <= 0 || rgba.size() != static_cast<size_t>(side) * side * 4) {
    *error = "the application icon is not a square RGBA picture";
    return false;
  }
  const int sizes[] = {16, 24, 32, 48, 64, 256};
  std::vector<std::vector<uint8_t>> images;
  for (int size : sizes) {
    std::vector<uint8_t> pixels = ScaleIcon(rgba, side, size);
    if (size <= 64) {
      images.push_back(IconBitmap(pixels, size));
      continue;
    }
    std::vector<uint8_t> png;
    // The callback appends every chunk the encoder emits; an empty vector afterwards is taken as
    // an encoding failure.
    stbi_write_png_to_func(
        [](void* context, void* data, int n) {
          auto* out = static_cast<std::vector<uint8_t>*>(context);
          out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
        },
        &png, size, size, 4, pixels.data(), size * 4);
    if (png.empty()) {
      *error = "cannot encode the " + std::to_string(size) + " px icon";
      return false;
    }
    images.push_back(std::move(png));
  }
  std::vector<uint8_t> file;
  PutLe(&file, 0, 2);
  PutLe(&file, 1, 2);  // an icon
  PutLe(&file, static_cast<uint32_t>(std::size(sizes)), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per size: 6 + 16 × 6 = 102.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(std::size(sizes));
  for (size_t i = 0; i < std::size(sizes); ++i) {
    // Entry width and height are single bytes, so 256 is stored as 0.
    const uint8_t side8 = sizes[i] >= 256 ? 0 : static_cast<uint8_t>(sizes[i]);
    file.insert(file.end(), {side8, side8, 0, 0});
    PutLe(&file, 1, 2);
    PutLe(&file, 32, 2);
    PutLe(&file, static_cast<uint32_t>(images[i].size()), 4);
    PutLe(&file, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // The stream state after the write covers both a failed open and a failed write.
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace rescomp
