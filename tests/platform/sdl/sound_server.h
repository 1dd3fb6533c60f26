// A PulseAudio server of a test's own: one null sink, reachable only through
// its own socket, and the client settings that lead SDL to it alone.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::sound_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Splits PATH on colons and returns the first entry where name is executable, or an empty string
// if none is; without PATH it searches /usr/bin then /bin. For PATH "/a:/b" (size 5) it tries
// /a/name, then /b/name, and stops once start reaches 6.
inline std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets an empty last field (PATH ending in ':') be tried too, giving the bare name,
  // relative to the working directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// A sound server with one silent sink, reachable only through its own socket.
class SoundServer {
 public:
  explicit SoundServer(fs::path dir) : dir_(std::move(dir)) {}
  // SIGKILL here reaps a server that a failed test left running; Stop does nothing when none was
  // started.
  ~SoundServer() { Stop(SIGKILL); }

  // The socket lives inside dir_, and Start hands this same path to the unix protocol module, so
  // clients can only find the server through it.
  std::string Socket() const { return (dir_ / "native").string(); }

  // The runtime directory is made owner-only before the spawn.
  bool Start(const std::string& program) {
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
    std::string home = "HOME=" + dir_.string();
    std::string runtime = "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string();
    std::string config = "XDG_CONFIG_HOME=" + (dir_ / "config").string();
    std::string unix_module = "module-native-protocol-unix auth-anonymous=1 socket=" + Socket();
    // With -n no default script is loaded, so the null sink and the unix socket given by the two
    // -L options are the only modules.
    std::vector<std::string> args = {program,
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--use-pid-file=no",
                                     "--log-target=stderr",
                                     "--log-level=error",
                                     "-L",
                                     "module-null-sink sink_name=test_sink",
                                     "-L",
                                     unix_module};
    // argv points into the strings in args, so args must outlive posix_spawn; the final nullptr
    // ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child gets only these three variables, so the server keeps its home, runtime and config
    // state under dir_.
    std::vector<char*> env = {home.data(), runtime.data(), config.data(), nullptr};
    // posix_spawn does not search PATH, so program must be a path such as FindProgram returns;
    // pid_ is zeroed on failure so Stop skips it.
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) {
      pid_ = 0;
      return false;
    }
    // Success means the socket accepted a connection within ten seconds, not merely that the
    // process started.
    return Wait([this] { return Answers(); }, std::chrono::seconds(10));
  }

  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    // waitpid blocks until the child is reaped, so a later Start never overlaps the old server.
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    // Removes any socket file the server left behind, as after SIGKILL.
    fs::remove(Socket());
  }

  bool Answers() const {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most size minus one bytes, so the zeroed address keeps its terminator.
    std::strncpy(addr.sun_path, Socket().c_str(), sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }

  // Checks done before the clock, so a condition already true returns true even with a zero limit;
  // otherwise polls every 5 ms and returns false once the limit has passed.
  static bool Wait(const std::function<bool()>& done, Clock::duration limit) {
    auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
};

// Points this process's sound clients (SDL's driver too) at the server and
// puts the environment back afterwards.
class SoundClientEnvironment {
 public:
  SoundClientEnvironment(const SoundServer& server, const fs::path& dir) {
    {
      std::ofstream conf(dir / "client.conf");
      // PULSE_SERVER points at the socket; PULSE_CLIENTCONFIG points at this file.
      conf << "autospawn = no\n";  // only the test starts servers
    }
    Set("PULSE_SERVER", "unix:" + server.Socket());
    Set("PULSE_CLIENTCONFIG", (dir / "client.conf").string());
    Set("SDL_AUDIODRIVER", "pulseaudio");
  }
  // Gives each variable back the value Set found, or unsets it if it had none.
  ~SoundClientEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Set(const std::string& name, const std::string& value) {
    // The old value is read before setenv overwrites it.
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace platform::sound_test
