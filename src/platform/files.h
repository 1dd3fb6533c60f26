// File steps the per-user files share: the store's values, the options file
// and screenshots.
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

}  // namespace platform
