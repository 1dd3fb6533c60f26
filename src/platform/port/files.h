// File steps the per-user files share: the store's values, the options file,
// screenshots, scripts, replays and the gamepad mappings.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Writes all of data, through short writes and interruptions.
bool WriteAll(int fd, const void* data, size_t size);

// Makes every missing folder of an absolute path with `mode` (less the
// umask). True when the path then names a folder; errno tells why not
// (ENOTDIR when something else stands there).
bool MakeFolders(const std::string& folder, unsigned mode);

enum class ReadResult { Ok, Missing, Failed };

// Reads a whole file of at most maxBytes. A FIFO or a device at the path
// would block an ordinary open or read for ever: they are refused, as are
// folders. Missing: nothing at the path. On failure `why` says why, in a few
// words.
ReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string* text,
                         std::string* why);

// A file named on the command line (a script, a replay), read whole as
// ReadWholeFile does. False with "cannot read FILE: why" in `error`.
bool ReadInputFile(const std::string& path, size_t maxBytes, std::string* text,
                   std::string* error);

}  // namespace platform
