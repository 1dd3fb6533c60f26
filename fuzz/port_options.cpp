// Feeds arbitrary text to the options-file parser: every option must stay in
// range, every warning must name a line of the text in printable characters,
// and what the parser made of it must survive being written out and read
// back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port/port_options.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::PortOptionsWarning> warnings;
  const platform::PortOptions o = platform::ParsePortOptions(text, &warnings);

  Check(o.scale == platform::kScaleAuto || (o.scale >= 1 && o.scale <= platform::kMaxScale));
  Check(o.effectsVolume >= 0 && o.effectsVolume <= platform::kMaxVolume);
  Check(o.musicVolume >= 0 && o.musicVolume <= platform::kMaxVolume);
  Check(o.gamepadDeadzone >= 0 && o.gamepadDeadzone <= platform::kMaxDeadzone);
  Check(o.screenshotDir.empty() || o.screenshotDir.front() == '/');
  Check(o.screenshotDir.find('\n') == std::string::npos);
  Check(o.window == platform::WindowChoice::Stored);  // never from the file

  int32_t lines = 1;
  for (char c : text) lines += c == '\n';
  int32_t last = 0;
  for (const auto& w : warnings) {
    Check(w.line >= 1 && w.line <= lines && w.line >= last);
    Check(!w.message.empty());
    // Quoted bytes of the file reach the terminal escaped: nothing it acts on.
    for (char c : w.message) Check(c >= 0x20 && c < 0x7F);
    last = w.line;
  }

  std::vector<platform::PortOptionsWarning> again;
  Check(platform::ParsePortOptions(platform::FormatPortOptions(o), &again) == o);
  Check(again.empty());
  return 0;
}
