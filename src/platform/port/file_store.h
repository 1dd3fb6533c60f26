// The per-user store as files, one a value: the store of the SDL backend and
// the headless runs, usable on its own (tests, tools).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/store.h"

namespace platform::store {

// ${XDG_CONFIG_HOME:-$HOME/.config}; empty when neither variable gives an
// absolute folder.
std::string ConfigHome();

// ${XDG_CONFIG_HOME:-$HOME/.config}/zentrova; empty when neither variable
// gives an absolute folder.
std::string BaseFolder();

// The file holding a value: base folder, the key path with '\' as '/', and
// the value name. Empty when the key path or the value name is not allowed:
// empty, "." or ".." components, '/' or NUL inside a component.
std::string ValuePath(const std::string& keyPath, const std::string& valueName);

// kErrNotFound when the value (or its folder) does not exist; E_FAIL when
// it exists but cannot be read: no permission, an I/O error, no file
// descriptor left, not a regular file, or larger than any value the store
// writes (16 MiB). Also removes the temporary files of writes that were
// killed half-way.
int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data);
// Creates missing folders, then replaces the value atomically: a temporary
// file in the same folder is written and synced, renamed over the value, and
// the folder is synced. A value that is a symbolic link keeps its link: the
// file it leads to is replaced, beside itself. On failure the previous value
// is left as it was.
int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size);
// StoreService::StoreUpdate: Read, the merge, then Write, all under one lock.
int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge);
// After a call above that failed (other than kErrNotFound): what could not
// be done to which file, and the system's reason, in one line. Empty after
// one that succeeded.
std::string LastFailure();

// The functions above as the store service.
inline StoreOf FileStore() { return StoreOf(Read, Write, Update, LastFailure); }

}  // namespace platform::store
