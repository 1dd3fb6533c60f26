// Start-up in one place: what the run reads, the backend the options choose
// with the journal in front of it, the services of the run, and the end.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/replay.h"
#include "platform/simulated/script.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#elif defined(_WIN32)
#include "platform/win32/win32_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace platform {

namespace {
std::unique_ptr<Backend> gOs;  // the backend, or the recorder or player in front of it
Backend* gBackend = nullptr;   // the backend itself

std::unique_ptr<Backend> CreateBackend(const Options& options, std::string* error) {
  if (options.headless) return headless::Create(options, error);
#ifdef __EMSCRIPTEN__
  return web::Create(options, error);
#elif defined(_WIN32)
  return win32::Create(options, error);
#else
  return sdl::Create(options, error);
#endif
}
}  // namespace

void Install(std::unique_ptr<Backend> backend) {
  gOs.reset();
  gOs = std::move(backend);
  gBackend = gOs.get();
  ResetVerticalBlanks();
}

bool ReadInputs(Options* options, std::string* error) {
  if (!options->playPath.empty() && !replay::LoadReplay(options->playPath, error)) return false;
  if (!options->scriptPath.empty()) {
    auto script = std::make_shared<simulated::Script>();
    if (!simulated::ReadScript(options->scriptPath, script.get(), error)) return false;
    options->script = std::move(script);
  }
  return true;
}

bool Init(const Options& options, std::string* error, int* exitStatus) {
  int ignored;
  int& status = exitStatus ? *exitStatus : ignored;
  status = 2;
  if (!options.recordPath.empty() && !replay::StartRecording(options.recordPath, error))
    return false;
  status = 1;
  SetCurrentPortOptions(options.port);
  std::unique_ptr<Backend> backend = CreateBackend(options, error);
  if (!backend) {
    replay::Abandon();
    return false;
  }
  Install(std::move(backend));
  if (replay::Pending()) gOs = replay::Wrap(std::move(gOs));
  status = 0;
  return true;
}

bool Shutdown(std::string* error) {
  std::string why;
  const bool written = !gBackend || gBackend->FinishOutputs(&why);
  gOs.reset();
  gBackend = nullptr;
  SetCurrentPortOptions(PortOptions{});
  if (!written && error) *error = why;
  return written;
}

uint32_t BackendTickCount() {
  if (!gBackend) Os();  // the same message and abort
  return gBackend->Services().Clock().TickCount();
}

const Platform& Os() {
  if (!gOs) {
    std::fprintf(stderr, "zentrova: platform used before platform::Init\n");
    std::abort();
  }
  return gOs->Services();
}

}  // namespace platform
