/*
 * Helpers for end-to-end tests that launch the built program in a throwaway folder and read back
 * what it leaves there. TempDir makes the folder with mkdtemp and removes it recursively.
 * RunProgram forks and sends the child's standard streams to files in that folder. The child
 * applies the environment and an optional FileSizeLimit, then execs; the parent polls waitpid
 * every 5 ms until the program exits, a trigger file appears or the deadline passes. RunHeadless
 * writes a script file and hands the argument list to RunProgram, while ReadFile, ReadPng and
 * ReadWav turn leftovers into strings, RGB pixels or PCM bytes, returning an empty or not-ok value
 * when they fail.
 */
#include "support/e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif


namespace fs = std::filesystem;

namespace e2e {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X characters in place, so tmpl must be a writable buffer; an empty
  // TMPDIR counts as unset.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zt-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "e2e: cannot make a temporary folder: %s\n", std::strerror(errno));
    // Tests cannot work without the folder, so the process aborts instead of leaving an object
    // with no path.
    std::abort();
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  // Errors go into ec and are ignored, so the destructor never throws; the walk stops at the first
  // error.
  std::error_code ec;
  // Folders a test made read-only must open up again before they can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  fs::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process;
  // the previous handler goes to savedAction_ for the destructor to put back.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &savedAction_);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit changes and the hard limit is kept, so setrlimit fails, and the process
  // aborts, when bytes exceeds the hard limit.
  saved_ = limit.rlim_cur;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::fprintf(stderr, "e2e: cannot limit the file size: %s\n", std::strerror(errno));
    std::abort();
  }
}

// Puts back the soft limit and the SIGXFSZ handler the constructor recorded.
FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::sigaction(SIGXFSZ, &savedAction_, nullptr);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string, the same as an empty file.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Reports whether the file opened and the write left the stream in a good state.
  return static_cast<bool>(out);
}

std::string WindowedSettingsRecord(int scoredPlaces) {
  // Twenty Hall of Fame entries of 38 bytes each fill bytes 0 to 759, and the settings bytes
  // follow; every byte not set below stays zero.
  std::string record(1278, '\0');
  for (int i = 0; i < 20; ++i) {
    // Entry layout: byte 0 holds 16, the length of the name copied after it into a 32-byte field
    // padded with spaces; byte 33 stays zero and bytes 34 to 37 hold the score.
    char* e = &record[38 * i];
    e[0] = 16;
    std::memset(e + 1, ' ', 32);
    std::memcpy(e + 1, "ANONYMOUS PLAYER", 16);
    // Example: scoredPlaces 3 gives 10000, 9500 and 9000, then -1 in the other 17 places; with 20
    // the last place gets 10000 - 500 * 19 = 500.
    const int32_t score = i < scoredPlaces ? 10000 - 500 * i : -1;
    std::memcpy(e + 34, &score, 4);  // little-endian
  }
  record[760] = 0x10;  // ship model 0, mouse control
  record[761] = 49;
  record[762] = 50;
  record[763] = 8;
  record[765] = 0x03;  // effects and music on, not full screen
  return record;
}

std::string PreferencesScript() {
  std::string s =
      "1000 mouse move 235 470\n1030 mouse down\n1090 mouse up\n"
      "1500 dialog click 1003\n1700 dialog click 1009\n";
  // Each key is pressed 200 ms after the previous one, J at 2000, L at 2200 and K at 2400, and
  // each press line is followed by a +50 key-up line.
  int at = 2000;
  for (const char* key : {"J", "L", "K"}) {
    s += std::to_string(at) + " key down " + key + "\n+50 key up " + key + "\n";
    at += 200;
  }
  return s + "3000 dialog click 1006\n";
}

RunResult RunProgram(const TempDir& dir, const RunOptions& options, const std::string& program) {
  RunResult result;
  // An empty program selects ZT_BINARY; argv[0] is that path, and options.args follow it.
  std::string binary = program.empty() ? ZT_BINARY : program;
  std::string outPath = dir.File(".stdout"), errPath = dir.File(".stderr");
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<char*> cargv;
  // cargv points into the strings held by argv, which must stay alive until execv; the trailing
  // null is the terminator execv requires.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  // The child leaves through _exit on every path, so it never runs the parent's destructors,
  // atexit handlers or test framework.
  pid_t pid = ::fork();
  if (pid < 0) {
    result.err = "fork failed";
    return result;
  }
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    // Exit status 127 marks a setup failure in the child, the same code an exec failure gives.
    if (out < 0 || err < 0 || in < 0 || ::chdir(dir.Path().c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    // These are set after XDG_CONFIG_HOME, so an entry in options.env with that name wins.
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    // The limit and the ignored SIGXFSZ last through exec.
    std::optional<FileSizeLimit> limit;
    // The limit is set in the child only, so the test process keeps its own; its destructor never
    // runs, because exec replaces the process or _exit skips it.
    if (options.fileSizeLimit > 0) limit.emplace(options.fileSizeLimit);
    ::execv(binary.c_str(), cargv.data());
    ::_exit(127);
  }
  // The deadline counts from after fork. The loop polls rather than blocking so that it can also
  // watch for the trigger file and the time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  bool signalled = false;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    // EINTR just polls again; any other waitpid error stops the wait.
    if (r < 0 && errno != EINTR) break;
    // The trigger file is looked up inside dir and acted on once. After a signal other than
    // SIGKILL the loop keeps polling, so the program can shut down by itself within the deadline.
    if (!signalled && !options.killWhenFileExists.empty() &&
        ::access(dir.File(options.killWhenFileExists).c_str(), F_OK) == 0) {
      ::kill(pid, options.killSignal);
      signalled = true;
      if (options.killSignal == SIGKILL) {
        ::waitpid(pid, &status, 0);
        break;
      }
    }
    // On timeout the child is always sent SIGKILL and waited for without WNOHANG, so it is reaped
    // before the result is read.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // exitCode stays -1 when a signal ended the child, and signal stays 0 after a normal exit.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // The output files are read only after the child is reaped, then deleted, so a later run in the
  // same folder never sees stale output.
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return result;
}

RunResult RunHeadless(const TempDir& dir, const std::string& script,
                      const std::vector<std::string>& extraArgs) {
  // dir.File gives an absolute path, so the script is found whatever the child's working folder.
  std::string scriptPath = dir.File("script.txt");
  WriteFile(scriptPath, script);
  RunOptions options;
  options.args = {"--headless", "--script", scriptPath};
  options.args.insert(options.args.end(), extraArgs.begin(), extraArgs.end());
  return RunProgram(dir, options);
}

Image ReadPng(const std::string& path) {
  Image image;
  int w = 0, h = 0, n = 0;
  // Asking for 3 channels makes stb convert grey or RGBA input to RGB; n still reports the file's
  // own channel count.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!pixels) return image;
  image.width = w;
  image.height = h;
  // Casting to size_t before multiplying keeps w * h * 3 from overflowing int.
  image.rgb.assign(pixels, pixels + static_cast<size_t>(w) * h * 3);
  stbi_image_free(pixels);
  return image;
}

Wav ReadWav(const std::string& path) {
  Wav wav;
  std::string bytes = ReadFile(path);
  // Little-endian readers over bytes; neither checks bounds, so callers check before reading.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
  };
  // The RIFF tag is at 0 and WAVE at 8; the size field at 4 is not read, and chunks begin at byte
  // 12.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return wav;
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    uint32_t size = u32(at + 4);
    size_t body = at + 8;
    // A chunk whose declared size runs past the end of the file fails the whole read.
    if (body + size > bytes.size()) return wav;
    // Format fields: tag at 0, channels at 2, sample rate at 4, bits per sample at 14.
    if (id == "fmt " && size >= 16) {
      if (u16(body) != 1) return wav;  // PCM only
      wav.channels = u16(body + 2);
      wav.sampleRate = u32(body + 4);
      wav.bitsPerSample = u16(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      wav.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                         bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
      // ok needs the fmt chunk to come before data; a data chunk that comes first fills samples
      // but leaves ok false.
      wav.ok = haveFormat;
      return wav;
    }
    // Chunk bodies are padded to an even length, so an odd size skips one extra byte: a 7-byte
    // chunk at 12 moves at to 12 + 8 + 7 + 1 = 28.
    at = body + size + (size & 1);
  }
  return wav;
}

}  // namespace e2e
