// Process entry: command line, backend, then the entry routine.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/modules.h"
#include "app/trace.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/replay.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: zentrova [-h|--help] [--version] [--headless] [--script FILE]\n"
               "                [--audio-out FILE.wav] [--trace FILE] [--max-frames N]\n"
               "                [--record FILE] [--play FILE] [--timedemo FILE]\n"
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
               "  --timedemo FILE    play FILE headless as fast as possible and print the speed\n");
}

int UsageError(const char* message, const std::string& detail) {
  std::fprintf(stderr, "zentrova: %s%s\n", message, detail.c_str());
  PrintUsage(stderr);
  return 2;
}

bool ParseCount(const char* text, int64_t* value) {
  if (!*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *value = v;
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  platform::Options options;
  std::string tracePath, recordPath, playPath;
  bool timedemo = false;
  // --help and --version act only once the whole line has parsed, so a bad
  // option after them still fails.
  bool wantHelp = false;
  bool wantVersion = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool takesValue = a == "--script" || a == "--audio-out" || a == "--trace" ||
                      a == "--max-frames" || a == "--record" || a == "--play" ||
                      a == "--timedemo";
    if (takesValue && i + 1 >= argc) return UsageError("missing value for ", a);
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
      recordPath = argv[++i];
    } else if (a == "--play" || a == "--timedemo") {
      if (!playPath.empty()) return UsageError("only one of --play and --timedemo", "");
      playPath = argv[++i];
      timedemo = a == "--timedemo";
    } else if (a == "--max-frames") {
      if (!ParseCount(argv[++i], &options.maxFrames)) {
        return UsageError("bad value for --max-frames: ", argv[i]);
      }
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
  if (!recordPath.empty() && !playPath.empty()) {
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

  std::string error;
  // A replay file is read whole first: a bad one stops the run before
  // anything is written anywhere.
  if (!playPath.empty()) {
    if (!platform::replay::LoadReplay(playPath, &error)) {
      std::fprintf(stderr, "zentrova: %s\n", error.c_str());
      return 2;
    }
    options.replay = true;
  }
  if (!tracePath.empty() && !TraceOpen(tracePath, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (!recordPath.empty() && !platform::replay::StartRecording(recordPath, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (!platform::Init(options, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 1;
  }

  // The script is loaded here rather than by the backend, so that its errors
  // stop the run with their own message and exit code.
  if (!options.scriptPath.empty()) {
    std::string script;
    if (!ReadWholeFile(options.scriptPath, &script)) {
      std::fprintf(stderr, "zentrova: cannot read %s: %s\n", options.scriptPath.c_str(),
                   std::strerror(errno));
      platform::Shutdown();
      return 2;
    }
    if (!platform::headless::LoadScript(script, &error)) {
      // "script:LINE: message" names the file instead.
      const std::string prefix = "script:";
      if (error.compare(0, prefix.size(), prefix) == 0) {
        error = options.scriptPath + ":" + error.substr(prefix.size());
      }
      std::fprintf(stderr, "zentrova: %s\n", error.c_str());
      platform::Shutdown();
      return 2;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  int code = EntryRoutine();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (code == 0 && !options.audioOut.empty() &&
      !platform::headless::WriteWav(options.audioOut, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    code = 1;
  }
  platform::Shutdown();
  TraceClose();
  if (platform::replay::ExitStatus() != 0) code = platform::replay::ExitStatus();
  if (timedemo) {
    const long long frames = static_cast<long long>(platform::replay::Frames());
    std::printf("%lld frames, %.3f seconds, %.1f frames per second\n", frames, seconds,
                seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }
  return code;
}
