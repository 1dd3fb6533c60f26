// How a backend becomes the program's platform. Only the backends and
// platform.cpp include this.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// Replaces the current backend (destroying it) with `backend`.
void InstallBackend(std::unique_ptr<Platform> backend);

}  // namespace platform
