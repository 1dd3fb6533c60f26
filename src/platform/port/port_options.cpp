// The port's options file: parsing, the first-run file, the run's options.
#include "platform/port/port_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/port/files.h"
#include "platform/port/file_store.h"
#include "platform/port/printable.h"

namespace platform {

namespace {

constexpr size_t kMaxFileSize = 64 * 1024;

PortOptions gCurrent;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A '#' at the start of a line or after a blank begins a comment, so that
// "scale = 2  # big" works while a folder may still hold a '#'.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

// A whole number from lo to hi, with an optional '%' after it.
bool ParseInt(std::string_view text, int32_t lo, int32_t hi, int32_t* value) {
  if (!text.empty() && text.back() == '%') text = Trim(text.substr(0, text.size() - 1));
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// "~/..." is the home folder; anything else must already be absolute.
bool ParseFolder(std::string_view text, std::string* folder) {
  if (text.empty()) {
    folder->clear();
    return true;
  }
  // Control characters in a folder name are a damaged line, not a folder.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  std::string path;
  if (text == "~" || text.substr(0, 2) == "~/") {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return false;
    path = std::string(home) + std::string(text.substr(1));
  } else if (text.front() == '/') {
    path = std::string(text);
  } else {
    return false;
  }
  *folder = path;
  return true;
}

// Long values are cut so that one bad line stays one line of output, and
// bytes a terminal would act on are shown escaped.
std::string Quote(std::string_view s) { return "\"" + Printable(s, 40) + "\""; }

struct OptionEntry {
  const char* key;
  const char* comment;  // the line above it in the first-run file
};

constexpr OptionEntry kEntries[] = {
    {"scale",
     "Picture scale: auto (the largest whole multiple of 640 x 480 that fits the monitor) or 1 to 8."},
    {"effects_volume", "Volume of the sound effects, 0 (silent) to 100 (full)."},
    {"music_volume", "Volume of the music, 0 (silent) to 100 (full)."},
    {"gamepad_deadzone",
     "Gamepad stick dead zone in percent of full deflection, 0 to 90: a stick resting closer to the "
     "centre than this does not move the ship."},
    {"sound_buffer",
     "Sound buffer in samples: 128, 256, 512, 1024 or 2048. If the sound crackles, a larger one "
     "gives the sound system more time; without a sound server a smaller one plays a shot sooner."},
    {"screenshot_dir",
     "Folder for screenshots (PrintScreen or F12); empty: the Zentrova folder in your Pictures folder."},
};

std::string ValueText(const PortOptions& o, std::string_view key) {
  if (key == "scale") return o.scale == kScaleAuto ? "auto" : std::to_string(o.scale);
  if (key == "effects_volume") return std::to_string(o.effectsVolume);
  if (key == "music_volume") return std::to_string(o.musicVolume);
  if (key == "gamepad_deadzone") return std::to_string(o.gamepadDeadzone);
  if (key == "sound_buffer") return std::to_string(o.soundBuffer);
  return o.screenshotDir;
}

// Sets the option from its value text; on a bad value sets the default and
// returns the warning's text.
bool ApplyValue(const std::string& key, std::string_view value, PortOptions* o,
                std::string* problem) {
  const PortOptions defaults;
  const std::string bad = "bad value " + Quote(value) + " for " + key;
  if (key == "scale") {
    if (ParseScale(value, &o->scale)) return true;
    o->scale = defaults.scale;
    *problem = bad + " (auto or 1 to 8); using auto";
  } else if (key == "effects_volume" || key == "music_volume") {
    int32_t* field = key == "effects_volume" ? &o->effectsVolume : &o->musicVolume;
    if (ParseInt(value, 0, kMaxVolume, field)) return true;
    *field = 100;
    *problem = bad + " (0 to 100); using 100";
  } else if (key == "gamepad_deadzone") {
    if (ParseInt(value, 0, kMaxDeadzone, &o->gamepadDeadzone)) return true;
    o->gamepadDeadzone = defaults.gamepadDeadzone;
    *problem = bad + " (0 to 90); using " + std::to_string(defaults.gamepadDeadzone);
  } else if (key == "sound_buffer") {
    // The device takes powers of two only.
    int32_t samples = 0;
    if (!value.empty() && value.back() != '%' && ParseInt(value, 128, 2048, &samples) &&
        (samples & (samples - 1)) == 0) {
      o->soundBuffer = samples;
      return true;
    }
    o->soundBuffer = defaults.soundBuffer;
    *problem = bad + " (128, 256, 512, 1024 or 2048); using " + std::to_string(defaults.soundBuffer);
  } else {
    if (ParseFolder(value, &o->screenshotDir)) return true;
    o->screenshotDir.clear();
    *problem = bad + " (an absolute folder or one under ~/); using the Pictures folder";
  }
  return false;
}

bool KnownKey(const std::string& key) {
  for (const auto& e : kEntries)
    if (key == e.key) return true;
  return false;
}

// Written whole under a temporary name and linked in place, so that a file
// the player made meanwhile is never replaced and a crash never leaves half
// a file.
bool WriteNewFile(const std::string& path, const std::string& text, std::string* why) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder, 0700)) {
    *why = "cannot make " + PrintablePath(folder) + ": " + std::strerror(errno);
    return false;
  }
  return WriteFileAtomically(path, text.data(), text.size(), 0600, false, why);
}

}  // namespace

bool ParseScale(std::string_view text, int32_t* scale) {
  text = Trim(text);
  if (Lower(text) == "auto") {
    *scale = kScaleAuto;
    return true;
  }
  if (!text.empty() && text.back() == '%') return false;
  return ParseInt(text, 1, kMaxScale, scale);
}

PortOptions ParsePortOptions(std::string_view text, std::vector<PortOptionsWarning>* warnings) {
  PortOptions o;
  int32_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = Trim(StripComment(line));
    if (line.empty()) continue;
    auto warn = [&](std::string message) {
      if (warnings) warnings->push_back({lineNo, std::move(message)});
    };
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warn("expected \"key = value\"; line ignored");
      continue;
    }
    std::string key = Lower(Trim(line.substr(0, eq)));
    if (!KnownKey(key)) {
      warn("unknown option " + Quote(Trim(line.substr(0, eq))) + "; line ignored");
      continue;
    }
    std::string problem;
    if (!ApplyValue(key, Trim(line.substr(eq + 1)), &o, &problem)) warn(problem);
  }
  return o;
}

std::string FormatPortOptions(const PortOptions& options) {
  std::string out =
      "# Zentrova's own options, beside the game's settings. Each line is \"key = value\";\n"
      "# \"#\" starts a comment. The game writes this file once and never changes it again:\n"
      "# edit it freely, or delete it to get the defaults back.\n";
  for (const auto& e : kEntries) {
    out += "\n# ";
    out += e.comment;
    out += "\n";
    out += e.key;
    std::string value = ValueText(options, e.key);
    out += value.empty() ? " =\n" : " = " + value + "\n";
  }
  return out;
}

std::string PortOptionsPath() {
  std::string base = store::BaseFolder();
  return base.empty() ? std::string() : base + "/zentrova.conf";
}

PortOptions LoadPortOptions(std::FILE* log, bool create) {
  const std::string path = PortOptionsPath();
  if (path.empty()) return {};
  std::string text, error;
  switch (ReadWholeFile(path, kMaxFileSize, &text, &error)) {
    case ReadResult::Missing:
      // Someone else's file made meanwhile (EEXIST) is theirs to keep.
      if (create && !WriteNewFile(path, FormatPortOptions(PortOptions{}), &error) &&
          errno != EEXIST && log)
        std::fprintf(log, "zentrova: %s; using the default options\n", error.c_str());
      return {};
    case ReadResult::Failed:
      if (log)
        std::fprintf(log, "zentrova: cannot read %s (%s); using the default options\n",
                     PrintablePath(path).c_str(), error.c_str());
      return {};
    case ReadResult::Ok:
      break;
  }
  std::vector<PortOptionsWarning> warnings;
  PortOptions o = ParsePortOptions(text, &warnings);
  if (log)
    for (const auto& w : warnings)
      std::fprintf(log, "zentrova: %s:%d: %s\n", PrintablePath(path).c_str(), w.line,
                   w.message.c_str());
  return o;
}

const PortOptions& CurrentPortOptions() { return gCurrent; }

void SetCurrentPortOptions(const PortOptions& options) { gCurrent = options; }

}  // namespace platform
