// PNG output of RGB pictures (frame shots).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// rgb: width x height pixels, three bytes each, rows from the top.
bool WritePngRgb(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb,
                 std::string* error);

}  // namespace platform
