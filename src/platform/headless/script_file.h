// Reading the script named on the command line, apart from parsing it.
#pragma once

#include <cstddef>
#include <string>

namespace platform::headless {

constexpr size_t kMaxScriptBytes = size_t{64} << 20;

// The whole file into `text`. Only a regular file of at most `maxBytes`
// bytes is read: a folder, a FIFO or a device (/dev/zero) is refused at once,
// as is a file that grows past the limit while it is read. On failure
// returns false with "cannot read FILE: why" in `error`.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error,
                    size_t maxBytes = kMaxScriptBytes);

}  // namespace platform::headless
