// Feeds arbitrary bytes to the replay file reader; whatever it accepts must
// write back to a file that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/replay/replay_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::replay;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Recording recording;
  std::string error;
  if (!Parse(text, &recording, &error)) {
    // Every refusal names its line, in a short message a terminal shows as it is.
    Check(!error.empty() && error[0] >= '1' && error[0] <= '9');
    Check(error.find(": ") != std::string::npos);
    Check(error.size() <= 400);
    for (char c : error) Check(c >= 0x20 && c < 0x7F);
    return 0;
  }
  std::string again = HeaderLine() + "\n";
  for (const Line& line : recording.lines) again += Format(line) + "\n";
  Recording reread;
  Check(Parse(again, &reread, &error));
  Check(reread.ended == recording.ended);
  Check(reread.lines.size() == recording.lines.size());
  for (size_t i = 0; i < recording.lines.size(); ++i)
    Check(Format(reread.lines[i]) == Format(recording.lines[i]));
  return 0;
}
