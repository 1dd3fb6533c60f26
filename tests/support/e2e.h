// Support for tests that run the built program and read what it leaves
// behind. Compiled into every test program; depends only on the standard
// library, stb and POSIX.
//
//   e2e::TempDir dir;                                   // removed with everything in it
//   e2e::RunResult r = e2e::RunHeadless(dir, "500 shot a.png\n+100 close\n");
//   ASSERT_EQ(r.exitCode, 0) << r.err;
//   e2e::Image shot = e2e::ReadPng(dir.File("a.png"));  // RGB, 3 bytes a pixel
//   e2e::Wav audio = e2e::ReadWav(dir.File("out.wav"));
//
// Every run starts in the given folder (relative paths in the script and on
// the command line land there), with XDG_CONFIG_HOME set to <dir>/config
// so the program's per-user store never touches the real one, and with the
// program (ZT_BINARY) killed after a time limit.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_paths.h"

namespace e2e {

// A fresh folder under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int exitCode = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;     // the signal that ended it, if any
  bool timedOut = false;
  std::string out, err;
};

struct RunOptions {
  std::vector<std::string> args;  // after the program name
  // Extra environment, NAME and value; overrides XDG_CONFIG_HOME if given.
  std::vector<std::pair<std::string, std::string>> env;
  int timeoutSeconds = 120;
  // If set, the program is killed (SIGKILL) as soon as this file shows up in
  // dir: a scripted `shot` marks how far it got, with no guess at how long
  // that takes on a busy machine.
  std::string killWhenFileExists;
  // The signal sent then; any but SIGKILL is sent once, and the program is
  // waited for (up to the time limit) to end by itself.
  int killSignal = SIGKILL;
  // When nonzero, no file the program writes may grow past this many bytes
  // (a full disk without a disk to fill): the write fails with EFBIG.
  uint64_t fileSizeLimit = 0;
};

// Runs `program` (ZT_BINARY unless given) in dir with the options.
RunResult RunProgram(const TempDir& dir, const RunOptions& options,
                     const std::string& program = "");
// Writes script to <dir>/script.txt and runs
// `zentrova --headless --script <dir>/script.txt extraArgs...`.
RunResult RunHeadless(const TempDir& dir, const std::string& script,
                      const std::vector<std::string>& extraArgs = {});

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
  bool ok() const { return width > 0; }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
// A PNG as RGB; an empty Image (ok() false) when it cannot be read.
Image ReadPng(const std::string& path);

struct Wav {
  bool ok = false;
  uint32_t sampleRate = 0;
  uint16_t channels = 0, bitsPerSample = 0;
  std::vector<uint8_t> samples;  // the data chunk
};
Wav ReadWav(const std::string& path);

// While it lives, no file this process writes may grow past `bytes`: a
// write beyond fails with EFBIG, as on a full disk, for root too (SIGXFSZ
// is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t saved_ = 0;
  struct sigaction savedAction_ {};
};

// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& text);

// Script lines that change the Preferences from the title screen of a
// windowed record: the Firebird and the keys J, L and K, then OK at 3000 ms
// (the record saves then).
std::string PreferencesScript();

// A 1278-byte settings record: windowed (so client and frame coordinates
// agree), ship model 0, mouse control, the default keys, effects and music
// on, soundtrack 0, and the default Hall of Fame in its first scoredPlaces
// places. The places after those hold a score below 0, as only a damaged
// record can, so an aborted game's 0 enters right after them.
std::string WindowedSettingsRecord(int scoredPlaces = 20);

}  // namespace e2e
