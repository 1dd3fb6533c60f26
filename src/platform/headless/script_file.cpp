/*
 * Reads a whole script file through ReadWholeFile under a byte cap, and turns every failure into a
 * single "cannot read FILE: why" message, with the path made printable.
 */
#include "platform/headless/script_file.h"

#include <cerrno>
#include <cstring>

#include "platform/port/files.h"
#include "platform/port/printable.h"

namespace platform::headless {

bool ReadScriptFile(const std::string& path, std::string* text, std::string* error,
                    size_t maxBytes) {
  std::string why;
  switch (ReadWholeFile(path, maxBytes, text, &why)) {
    case ReadResult::Ok:
      return true;
    case ReadResult::Missing:
      // A missing file is always described with the system's text for ENOENT.
      why = std::strerror(ENOENT);
      break;
    case ReadResult::Failed:
      break;
  }
  *error = "cannot read " + Printable(path) + ": " + why;
  return false;
}

}  // namespace platform::headless
