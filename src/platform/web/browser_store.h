// The per-user store in the browser's localStorage: one item per value,
// named like the desktop's file ("zentrova/Software/.../Data"), holding the
// bytes in base64. Each write replaces the whole item at once, so a closed
// tab never leaves half a record; items survive reloads and restarts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::web::browser_store {

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data);
int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size);

}  // namespace platform::web::browser_store
