// Backend selection. (The backends are being written; until then Init fails.)
#include "platform/platform.h"

namespace platform {

namespace {
Platform* gOs = nullptr;
}

bool Init(const Options& options, std::string* error) {
  *error = "no backend available yet";
  return false;
}

void Shutdown() { gOs = nullptr; }

Platform& Os() { return *gOs; }

bool IsHeadless() { return false; }

uint32_t Platform::KeyToChar(uint32_t) { return 0; }

int32_t Platform::StoreRead(const std::string&, const std::string&, std::vector<uint8_t>*) {
  return kErrFail;
}

int32_t Platform::StoreWrite(const std::string&, const std::string&, const uint8_t*, size_t) {
  return kErrFail;
}

}  // namespace platform
