// Backend selection and the single platform instance.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend_registry.h"
#include "platform/dialog_manager.h"
#include "platform/headless/headless.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace platform {

namespace {
std::unique_ptr<Platform> gOs;
bool gHeadless = false;
}  // namespace

Platform::Platform() : dialogs_(std::make_unique<DialogManager>()) {}
Platform::~Platform() = default;

void InstallBackend(std::unique_ptr<Platform> backend, bool headless) {
  gOs = std::move(backend);
  gHeadless = gOs != nullptr && headless;
}

bool Init(const Options& options, std::string* error) {
  if (options.headless) return headless::StartRun(options, error);
#ifdef __EMSCRIPTEN__
  return web::Start(options, error);
#else
  InstallBackend(sdl::CreateSdlPlatform(options, error), false);
  return gOs != nullptr;
#endif
}

void Shutdown() {
  gOs.reset();
  gHeadless = false;
}

Platform& Os() {
  if (!gOs) {
    std::fprintf(stderr, "zentrova: platform used before platform::Init\n");
    std::abort();
  }
  return *gOs;
}

bool IsHeadless() { return gHeadless; }

bool HasBackend() { return gOs != nullptr; }

}  // namespace platform
