// The port's own options, beside the game's settings record: the text file
// ${XDG_CONFIG_HOME:-~/.config}/zentrova/zentrova.conf of "key = value"
// lines, and the command line's one-run overrides.
//
// main() loads the file once (LoadPortOptions), applies the command line
// and hands the result to platform::Init in Options::port; from then on
// CurrentPortOptions() answers for the rest of the run, in every layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int32_t kScaleAuto = 0;
constexpr int32_t kMaxScale = 8;
constexpr int32_t kMaxVolume = 100;
constexpr int32_t kMaxDeadzone = 90;
constexpr int32_t kDefaultSoundBuffer = 256;

// Window mode for this run only; the settings record keeps the stored one.
enum class WindowChoice : uint8_t { Stored, Window, FullScreen };

struct PortOptions {
  int32_t scale = kScaleAuto;     // kScaleAuto (the largest that fits the monitor) or 1..8
  int32_t effectsVolume = 100;    // 0..100; 100 is the original mix
  int32_t musicVolume = 100;      // 0..100
  int32_t gamepadDeadzone = 10;   // percent of full stick deflection, 0..90
  // Samples in a sound buffer (a power of two, 128..2048). More ride out a
  // slow machine; through SDL's device fewer hear a shot sooner, through the
  // sound server eight are queued and a shot is mixed in at once.
  int32_t soundBuffer = kDefaultSoundBuffer;
  std::string screenshotDir;      // absolute; empty: <pictures>/Zentrova
  WindowChoice window = WindowChoice::Stored;  // command line only, never in the file
  bool operator==(const PortOptions&) const = default;
};

// One complaint about the file, by line number (from 1).
struct PortOptionsWarning {
  int32_t line = 0;
  std::string message;
};

// Parses the file's text. A line that cannot be used is one warning and
// leaves that option at its default; nothing else stops the parse.
PortOptions ParsePortOptions(std::string_view text, std::vector<PortOptionsWarning>* warnings);

// The file as first written: every option with a comment line above it.
std::string FormatPortOptions(const PortOptions& options);

// <store base folder>/zentrova.conf; empty when there is no config folder.
std::string PortOptionsPath();

// Reads the file, or (with `create`) writes the defaults when it does not
// exist yet (an existing file is never written over). Warnings go to `log`
// (stderr in the program) as "zentrova: PATH:LINE: message".
PortOptions LoadPortOptions(std::FILE* log = stderr, bool create = true);

// Parses "auto" or 1..8, as the file and --scale take it.
bool ParseScale(std::string_view text, int32_t* scale);

// The options in force for this run (the defaults until platform::Init).
const PortOptions& CurrentPortOptions();
void SetCurrentPortOptions(const PortOptions& options);

}  // namespace platform
