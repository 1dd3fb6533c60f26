// PNG output of RGB pictures (frame shots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// rgb: width x height pixels, three bytes each, rows from the top. The file
// appears whole or not at all (WriteFileAtomically); false with "cannot
// write FILE: reason" in `error`.
bool WritePngRgb(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb,
                 std::string* error);

// The same picture as PNG bytes in memory; false when it cannot be encoded.
bool EncodePngRgb(int32_t width, int32_t height, const uint8_t* rgb, std::vector<uint8_t>* png);

}  // namespace platform
