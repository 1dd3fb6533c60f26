// Backend selection. (The backends are being written; until then Init fails.)
#include "platform/platform.h"

#include <memory>

#include "platform/sdl/sdl_platform.h"

namespace platform {

namespace {
std::unique_ptr<Platform> gOs;
}

bool Init(const Options& options, std::string* error) {
  if (options.headless) {
    *error = "no headless backend available yet";
    return false;
  }
  gOs = sdl::CreateSdlPlatform(options, error);
  return gOs != nullptr;
}

void Shutdown() { gOs.reset(); }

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
