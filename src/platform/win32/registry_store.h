// The per-user store in the registry of the current user, where the game has
// always kept its record: the key path under HKEY_CURRENT_USER, the value
// name, REG_BINARY bytes. A value is replaced whole by one write, so a
// crash never leaves half a record; an update holds a mutex that every copy
// of the game shares, so two copies never lose each other's writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store.h"

namespace platform::win32::registry {

// kErrNotFound when the key or the value is not there; E_FAIL when it is but
// cannot be read (no access, another type than binary, larger than 16 MiB).
int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data);
int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size);
int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge);

inline StoreOf RegistryStore() { return StoreOf(Read, Write, Update); }

}  // namespace platform::win32::registry
