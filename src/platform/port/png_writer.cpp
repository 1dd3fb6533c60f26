#include "platform/port/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

namespace {
struct Sink {
  FILE* file;
  bool failed;
};
void AppendToFile(void* context, void* data, int size) {
  auto* sink = static_cast<Sink*>(context);
  if (std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size))
    sink->failed = true;
}
void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool EncodePngRgb(int32_t width, int32_t height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  png->clear();
  return stbi_write_png_to_func(AppendToVector, png, width, height, 3, rgb, width * 3) != 0;
}

bool WritePngRgb(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb,
                 std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  Sink sink{f, false};
  int ok = stbi_write_png_to_func(AppendToFile, &sink, width, height, 3, rgb, width * 3);
  bool failed = !ok || sink.failed;
  failed = (std::fclose(f) != 0) || failed;
  if (failed) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace platform
