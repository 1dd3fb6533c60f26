// Feeds arbitrary text to the headless script parser: it either accepts it
// with events in time order, or names one of its lines in a short, printable
// message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/simulated/script.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';

  std::vector<platform::simulated::ScriptEvent> events;
  std::string error;
  if (!platform::simulated::ParseScript(text, &events, &error)) {
    Check(error.rfind("script:", 0) == 0);
    const long line = std::strtol(error.c_str() + 7, nullptr, 10);
    Check(line >= 1 && static_cast<size_t>(line) <= lines);
    // Quoted input stays short and printable, whatever bytes it held.
    Check(error.size() <= 400);
    for (char c : error) Check(c >= 0x20 && c < 0x7F);
    return 0;
  }
  int32_t lastLine = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    Check(events[i].line > lastLine && static_cast<size_t>(events[i].line) <= lines);
    lastLine = events[i].line;
    if (i > 0) Check(events[i].time >= events[i - 1].time);
  }
  return 0;
}
