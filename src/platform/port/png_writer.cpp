/*
 * Encodes RGB pictures as PNG using the stb image writer, and writes them to files. EncodePngRgb
 * has stb hand over its output in pieces to AppendToVector, which grows the caller's vector.
 * WritePngRgb encodes into memory first and only then hands the bytes to WriteFileAtomically, so a
 * failed encoding touches no file.
 */
#include "platform/port/png_writer.h"

#include "platform/port/files.h"
#include "platform/port/printable.h"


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
void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool EncodePngRgb(int32_t width, int32_t height, const uint8_t* rgb, std::vector<uint8_t>* png) {
  png->clear();
  // Three channels and a row stride of width * 3 bytes, so rows are packed with no padding; the
  // vector was cleared above so the appended pieces form exactly one file, and stb returns 0 on
  // failure.
  return stbi_write_png_to_func(AppendToVector, png, width, height, 3, rgb, width * 3) != 0;
}

bool WritePngRgb(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb,
                 std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodePngRgb(width, height, rgb, &png)) {
    *error = "cannot write " + PrintablePath(path) + ": the picture could not be encoded";
    return false;
  }
  // Whole or not at all: a disk that fills up leaves no cut-off picture.
  return WriteFileAtomically(path, png.data(), png.size(), 0666, true, error);
}

}  // namespace platform
