// File steps the per-user files share: the store's values, the options file,
// screenshots, scripts, replays and the gamepad mappings.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace platform {

// Writes all of data, through short writes and interruptions.
bool WriteAll(int fd, const void* data, size_t size);

// Makes every missing folder of an absolute path with `mode` (less the
// umask). True when the path then names a folder; errno tells why not
// (ENOTDIR when something else stands there).
bool MakeFolders(const std::string& folder, unsigned mode);

// Where a write to `path` lands: the file at the end of its chain of
// symbolic links (as dotfile managers link config files), so that the link
// stays a link; `path` itself when it is none. False with errno (ELOOP) for
// a chain that never ends.
bool FollowLinks(const std::string& path, std::string* target);

// Writes `size` bytes to `path` as one step: under a temporary name in the
// same folder ("." + the file's name + "." + six characters, made with
// `mode` less the umask), synced, then renamed into place, and the folder
// synced. A link at `path` stays: the file it leads to is what is replaced,
// and the new file keeps the old one's permissions.
// `replace` false: a name already taken is left alone and the write fails
// with errno EEXIST. A device at `path` (/dev/null) is written as it is.
// On failure nothing is left behind, what was at `path` is as it was, errno
// tells why and `why` (optional) says "cannot write FILE: reason".
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode,
                         bool replace, std::string* why);

// The local time now, and as the names of files the program makes show it:
// YYYYMMDD-HHMMSS (screenshots, a damaged record kept).
std::tm LocalNow();
std::string FileTimeStamp(const std::tm& local);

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
