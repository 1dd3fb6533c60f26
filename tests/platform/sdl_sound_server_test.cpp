// The SDL sound output against a sound server of the test's own that goes
// away and comes back. Skipped where the server or SDL's driver for it is
// missing.
#include <SDL.h>
#include <gtest/gtest.h>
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
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sound_device.h"

// The sound client library keeps a block of a connection whose server died
// (under the sanitizer build): its own, not ours, and its stack ends in the
// library, so only the library can be named.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\n"; }

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Releaser {
  void operator()(RefCounted* object) const { object->Release(); }
};

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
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
  ~SoundServer() { Stop(SIGKILL); }

  std::string Socket() const { return (dir_ / "native").string(); }

  bool Start(const std::string& program) {
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
    std::string home = "HOME=" + dir_.string();
    std::string runtime = "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string();
    std::string config = "XDG_CONFIG_HOME=" + (dir_ / "config").string();
    std::string unix_module = "module-native-protocol-unix auth-anonymous=1 socket=" + Socket();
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
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env = {home.data(), runtime.data(), config.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) {
      pid_ = 0;
      return false;
    }
    return Wait([this] { return Answers(); }, std::chrono::seconds(10));
  }

  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    fs::remove(Socket());
  }

  bool Answers() const {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, Socket().c_str(), sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }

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

class SdlSoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = FindProgram("pulseaudio");
    if (program_.empty()) GTEST_SKIP() << "pulseaudio is missing: the sound server test is skipped";
    dir_ = fs::temp_directory_path() / ("zt-sound-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    server_ = std::make_unique<SoundServer>(dir_);
    ASSERT_TRUE(server_->Start(program_)) << "the sound server did not start";
    {
      std::ofstream conf(dir_ / "client.conf");
      conf << "autospawn = no\n";  // only the test starts servers
    }
    Setenv("PULSE_SERVER", "unix:" + server_->Socket());
    Setenv("PULSE_CLIENTCONFIG", (dir_ / "client.conf").string());
    Setenv("SDL_AUDIODRIVER", "pulseaudio");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      GTEST_SKIP() << "SDL cannot reach the sound server: " << SDL_GetError();
    }
    audioStarted_ = true;
  }

  void TearDown() override {
    device_.reset();
    if (output_) CloseAudioOutput(*output_);
    output_.reset();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    server_.reset();
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void Setenv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  // What the backend's event pump does with SDL's notices.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture)
        AudioDeviceRemoved(*output_, e.adevice.which, SDL_GetTicks());
    }
    ServiceAudioOutput(*output_, SDL_GetTicks());
  }

  uint32_t PlayPosition(SoundBufferObject* buffer) {
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    return play;
  }

  // Whether the buffer's place moves within `limit` while the pump runs.
  bool Advances(SoundBufferObject* buffer, Clock::duration limit) {
    uint32_t from = PlayPosition(buffer);
    return SoundServer::Wait(
        [&] {
          Pump();
          return PlayPosition(buffer) != from;
        },
        limit);
  }

  std::string program_;
  fs::path dir_;
  std::unique_ptr<SoundServer> server_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  bool audioStarted_ = false;
  std::shared_ptr<AudioOutput> output_;
  std::unique_ptr<SoundDevice, Releaser> device_;
};

// A server that is restarted (asked to stop) and one that dies (killed):
// either way the music carries on from where it fell silent within a
// second of the server coming back, and again after a second outage.
TEST_F(SdlSoundServer, DeviceReopensWhenTheServerComesBackAndTheMusicGoesOn) {
  std::string error;
  output_ = OpenAudioOutput(&error);
  ASSERT_TRUE(output_) << error;
  device_.reset(NewSoundDevice(output_));
  SoundBufferObject* raw = nullptr;
  ASSERT_EQ(device_->CreateBuffer(44100, &raw), S_OK);
  std::unique_ptr<SoundBufferObject, Releaser> music(raw);
  ASSERT_EQ(device_->CreateBuffer(22050 * 20, &raw), S_OK);
  std::unique_ptr<SoundBufferObject, Releaser> effect(raw);
  ASSERT_EQ(music->Play(kPlayLooping), S_OK);
  ASSERT_TRUE(Advances(music.get(), std::chrono::seconds(2))) << "no sound before any outage";

  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "server stopped" : "server killed");
    server_->Stop(signal);
    ASSERT_TRUE(SoundServer::Wait(
        [&] {
          Pump();
          return AudioOutputLost(*output_);
        },
        std::chrono::seconds(5)))
        << "the lost device was not noticed";
    // Started while the device is gone: it plays unheard, as time goes on.
    ASSERT_EQ(effect->SetCurrentPosition(0), S_OK);
    ASSERT_EQ(effect->Play(0), S_OK);
    uint32_t silentAt = PlayPosition(music.get());
    auto lostAt = Clock::now();
    // Retries against a server that is not there fail quietly.
    EXPECT_FALSE(Advances(music.get(), std::chrono::milliseconds(600)));
    EXPECT_TRUE(AudioOutputLost(*output_));
    EXPECT_EQ(PlayPosition(music.get()), silentAt);

    ASSERT_TRUE(server_->Start(program_)) << "the sound server did not start again";
    auto back = Clock::now();
    ASSERT_TRUE(SoundServer::Wait(
        [&] {
          Pump();
          return !AudioOutputLost(*output_);
        },
        std::chrono::seconds(1)))
        << "the device was not back within a second of the server";
    EXPECT_LT(Clock::now() - back, std::chrono::seconds(1));
    // The music resumes where it fell silent, not from its start.
    uint32_t resumed = PlayPosition(music.get());
    EXPECT_GE(resumed, silentAt);
    EXPECT_LT(resumed, silentAt + 22050 / 2);
    ASSERT_TRUE(Advances(music.get(), std::chrono::seconds(1))) << "no sound after the outage";
    // The effect did not wait for the device: it moved on by the outage.
    auto outageSamples =
        std::chrono::duration_cast<std::chrono::milliseconds>(back - lostAt).count() * 22050 / 1000;
    EXPECT_GE(PlayPosition(effect.get()), static_cast<uint32_t>(outageSamples) * 9 / 10);
    effect->Stop();
  }
}

}  // namespace
}  // namespace platform::sdl
