// The per-user store in the browser's localStorage: one item per value,
// named like the desktop's file ("zentrova/Software/.../Data"), holding the
// bytes in base64. Each write replaces the whole item at once, so a closed
// tab never leaves half a record; items survive reloads and restarts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store.h"

namespace platform::web::browser_store {

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data);
int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size);

// Read, the merge, then Write: one page runs one thread, so nothing else
// writes in between.
int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge);

// The functions above as the store service.
inline StoreOf BrowserStore() { return StoreOf(Read, Write, Update); }

}  // namespace platform::web::browser_store
