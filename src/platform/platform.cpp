// Backend selection and the single platform instance.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend_registry.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/headless/headless.h"
#include "platform/replay.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace platform {

namespace {
// gOs is what Os() hands out, which is the replay wrapper when one was pending; gBackend is set
// only by InstallBackend and keeps pointing at the backend itself.
std::unique_ptr<Platform> gOs;
Platform* gBackend = nullptr;  // the backend itself, behind any recorder or player
}  // namespace

Platform::Platform() : dialogs_(std::make_unique<DialogManager>()) {}
Platform::~Platform() = default;

void InstallBackend(std::unique_ptr<Platform> backend) {
  gOs = std::move(backend);
  gBackend = gOs.get();
}

bool Init(const Options& options, std::string* error) {
  SetCurrentPortOptions(options.port);
  if (options.headless) {
    if (!headless::StartRun(options, error)) return false;
  } else {
#ifdef __EMSCRIPTEN__
    if (!web::Start(options, error)) return false;
#else
    InstallBackend(sdl::CreateSdlPlatform(options, error));
    if (!gOs) return false;
#endif
  }
  // The wrapper is made only after the backend exists, so it stands in front of it while gBackend
  // still reaches the unwrapped backend.
  if (replay::Pending()) gOs = replay::Wrap(std::move(gOs));
  return true;
}

void Shutdown() {
  gOs.reset();
  // With both pointers cleared, Os() and BackendTickCount() report and abort again until the next
  // Init.
  gBackend = nullptr;
  SetCurrentPortOptions(PortOptions{});
}

uint32_t BackendTickCount() {
  if (!gBackend) Os();  // the same message and abort
  return gBackend->TickCount();
}

Platform& Os() {
  if (!gOs) {
    std::fprintf(stderr, "zentrova: platform used before platform::Init\n");
    std::abort();
  }
  return *gOs;
}

}  // namespace platform
