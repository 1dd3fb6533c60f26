// Process entry: command line, backend, then the entry routine.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "app/modules.h"
#include "app/trace.h"
#include "platform/platform.h"
#include "platform/port/files.h"
#include "platform/port/printable.h"
#include "platform/replay.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: zentrova [-h|--help] [--version] [--headless] [--script FILE]\n"
               "                [--audio-out FILE.wav] [--trace FILE] [--max-frames N]\n"
               "                [--record FILE] [--play FILE] [--timedemo FILE]\n"
               "                [--scale N] [--window | --fullscreen]\n"
               "\n"
               "  -h, --help         show this help and exit\n"
               "  --version          show the version and exit\n"
               "  --headless         run without a window or sound device (virtual clock)\n"
               "  --script FILE      headless: play the input events of FILE\n"
               "  --audio-out FILE   headless: write the sound mix to FILE as WAV\n"
               "  --trace FILE       write one JSON line per frame of play to FILE\n"
               "  --max-frames N     close after N frames\n"
               "  --record FILE      write everything the run reads as input to FILE\n"
               "  --play FILE        play the run recorded in FILE\n"
               "  --timedemo FILE    play FILE headless as fast as possible and print the speed\n"

               "  --scale N          show the picture at scale N (auto, 1 to 8) for this run\n"
               "  --window           play in a window for this run\n"
               "  --fullscreen       play full screen for this run\n"
               "\n"
               "Options that last are kept in ${XDG_CONFIG_HOME:-~/.config}/zentrova/zentrova.conf.\n");
}

// `detail` comes from the command line: it is shown escaped and cut short.
int UsageError(const char* message, const std::string& detail) {
  std::fprintf(stderr, "zentrova: %s%s\n", message, platform::Printable(detail).c_str());
  PrintUsage(stderr);
  return 2;
}

// Decimal digits only: no sign, no blanks, nothing after.
bool ParseCount(const char* text, int64_t* value) {
  if (!*text) return false;
  int64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (v > (INT64_MAX - (*p - '0')) / 10) return false;
    v = v * 10 + (*p - '0');
  }
  *value = v;
  return true;
}

// What a file option names: its file when there is one (through links),
// else the real folder it would be made in and its name there, so that
// "t.zrp" and "./t.zrp" are one file before either exists.
struct FileName {
  bool exists = false, regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string where;
};

FileName Identify(const std::string& path) {
  FileName id;
  std::string target = path;
  if (!platform::FollowLinks(path, &target)) target = path;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
#ifdef _WIN32
  char* real = ::_fullpath(nullptr, folder.c_str(), 0);
#else
  char* real = ::realpath(folder.c_str(), nullptr);
#endif
  id.where = (real ? std::string(real) : folder) + "/" +
             (slash == std::string::npos ? target : target.substr(slash + 1));
  std::free(real);
  return id;
}

// Two options naming one file: writing one would destroy the other (a trace
// over its own replay, a recording over its own script), or both would
// write into one. Devices such as /dev/null may be shared.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const FileName x = Identify(a), y = Identify(b);
  if (x.exists != y.exists) return false;
  if (x.exists) return x.device == y.device && x.inode == y.inode && x.regular;
  return x.where == y.where;
}

// The first pair of file options that name one file, as "--x and --y", or "".
std::string ClashingFiles(const platform::Options& options, const std::string& tracePath,
                          bool timedemo) {
  const std::pair<const char*, const std::string*> files[] = {
      {"--script", &options.scriptPath},
      {timedemo ? "--timedemo" : "--play", &options.playPath},
      {"--record", &options.recordPath},
      {"--trace", &tracePath},
      {"--audio-out", &options.audioOut}};
  for (size_t i = 0; i < std::size(files); ++i)
    for (size_t k = i + 1; k < std::size(files); ++k)
      if (SameFile(*files[i].second, *files[k].second))
        return std::string(files[i].first) + " and " + files[k].first;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  platform::Options options;
  std::string tracePath;
  bool timedemo = false;
  // --help and --version act only once the whole line has parsed, so a bad
  // option after them still fails.
  bool wantHelp = false;
  bool wantVersion = false;
  bool scaleGiven = false;
  int32_t scale = platform::kScaleAuto;
  platform::WindowChoice window = platform::WindowChoice::Stored;
  // Each option once: of two values, neither would be the one meant.
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!given.insert(a == "-h" ? "--help" : a).second) return UsageError("repeated option ", a);
    bool takesValue = a == "--script" || a == "--audio-out" || a == "--trace" ||
                      a == "--max-frames" || a == "--record" || a == "--play" ||
                      a == "--timedemo" || a == "--scale";
    if (takesValue && i + 1 >= argc) return UsageError("missing value for ", a);
    if (takesValue && argv[i + 1][0] == '\0') return UsageError("empty value for ", a);
    if (a == "--help" || a == "-h") {
      wantHelp = true;
    } else if (a == "--version") {
      wantVersion = true;
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--script") {
      options.scriptPath = argv[++i];
    } else if (a == "--audio-out") {
      options.audioOut = argv[++i];
    } else if (a == "--trace") {
      tracePath = argv[++i];
    } else if (a == "--record") {
      options.recordPath = argv[++i];
    } else if (a == "--play" || a == "--timedemo") {
      if (!options.playPath.empty()) return UsageError("only one of --play and --timedemo", "");
      options.playPath = argv[++i];
      timedemo = a == "--timedemo";
    } else if (a == "--max-frames") {
      if (!ParseCount(argv[++i], &options.maxFrames)) {
        return UsageError("bad value for --max-frames: ", argv[i]);
      }
    } else if (a == "--scale") {
      if (!platform::ParseScale(argv[++i], &scale)) {
        return UsageError("bad value for --scale (auto or 1 to 8): ", argv[i]);
      }
      scaleGiven = true;
    } else if (a == "--window" || a == "--fullscreen") {
      auto choice = a == "--window" ? platform::WindowChoice::Window
                                    : platform::WindowChoice::FullScreen;
      if (window != platform::WindowChoice::Stored && window != choice) {
        return UsageError("--window and --fullscreen exclude each other", "");
      }
      window = choice;
    } else {
      return UsageError("unknown option ", a);
    }
  }
  if (wantHelp) {
    PrintUsage(stdout);
    return 0;
  }
  if (wantVersion) {
    std::printf("zentrova %s\n", ZT_VERSION);
    return 0;
  }
  if (timedemo) options.headless = true;
  if (!options.recordPath.empty() && !options.playPath.empty()) {
    return UsageError("a replay cannot be recorded again: --record with --play", "");
  }
#ifndef __EMSCRIPTEN__
  // On a page the script drives the web backend on the same virtual clock.
  if (!options.headless && !options.scriptPath.empty()) {
    return UsageError("--script needs --headless", "");
  }
#endif
  if (!options.headless && !options.audioOut.empty()) {
    return UsageError("--audio-out needs --headless", "");
  }
  if (std::string clash = ClashingFiles(options, tracePath, timedemo); !clash.empty()) {
    return UsageError("these options name the same file: ", clash);
  }

  // What the run reads (a script, a replay) is read whole and checked
  // before anything is written anywhere, so that its errors stop the run
  // with their own message and exit code.
  std::string error;
  if (!platform::ReadInputs(&options, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  // Read (or first written) only once the inputs are known to be good; a
  // replay writes nothing into the player's folder.
  options.port = platform::LoadPortOptions(stderr, options.playPath.empty());
  if (scaleGiven) options.port.scale = scale;
  options.port.window = window;
  if (!tracePath.empty() && !TraceOpen(tracePath, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (int status = 0; !platform::Init(options, &error, &status)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return status;
  }

  const auto start = std::chrono::steady_clock::now();
  int code = EntryRoutine();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Output that could not be written is one line and exit 1, whatever else
  // went wrong first.
  if (!platform::Shutdown(&error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    if (code == 0) code = 1;
  }
  if (!TraceClose(&error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    if (code == 0) code = 1;
  }
  if (!platform::replay::RecordingWritten(&error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    if (code == 0) code = 1;
  }
  if (platform::replay::ExitStatus() != 0) code = platform::replay::ExitStatus();
  if (timedemo) {
    const long long frames = static_cast<long long>(platform::replay::Frames());
    std::printf("%lld frames, %.3f seconds, %.1f frames per second\n", frames, seconds,
                seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }
  return code;
}
