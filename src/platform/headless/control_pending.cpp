// TEMPORARY: weak stand-ins for the two control calls main.cpp makes, so the
// program links before the headless backend lands. The backend's own
// definitions replace these; delete this file once it is on main.
#include "platform/headless/headless.h"

namespace platform::headless {

__attribute__((weak)) bool LoadScript(const std::string&, std::string* error) {
  *error = "script:0: the headless backend is not available yet";
  return false;
}

__attribute__((weak)) bool WriteWav(const std::string&, std::string* error) {
  *error = "the headless backend is not available yet";
  return false;
}

}  // namespace platform::headless
