// Outside input quoted in a message: a file name, a token of a script, a
// command-line value. Binary junk or a huge token must not reach the
// terminal as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// At most `maxChars` characters of `text`, then "..." when there was more.
// Bytes outside printable ASCII appear as \xNN (\n, \r and \t by name) and a
// backslash as \\, so every character shown stands for exactly one input byte.
std::string Printable(std::string_view text, size_t maxChars = 60);

// A path the program made or was set up with (the record, the options
// file, a picture): escaped as above but shown whole, up to PATH_MAX.
std::string PrintablePath(std::string_view path);

}  // namespace platform
