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

// The functions above as the store service.
class BrowserStore final : public StoreService {
 public:
  int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                    std::vector<uint8_t>* data) override {
    return Read(keyPath, valueName, data);
  }
  int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                     const uint8_t* data, size_t size) override {
    return Write(keyPath, valueName, data, size);
  }
  // One page runs one thread: nothing else writes between the read and the
  // write.
  int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                      const StoreMerge& merge) override;
};

}  // namespace platform::web::browser_store
