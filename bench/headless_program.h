// The program started on the headless backend as far as its module table,
// with its per-user store in a folder of this run's own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/modules.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace bench {

inline bool StartHeadlessProgram() {
  std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("zentrova-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  platform::Options options;
  options.headless = true;
  std::string error;
  if (!platform::headless::Start(options, &error)) return false;
  return StartModules() >= 0;
}

}  // namespace bench
