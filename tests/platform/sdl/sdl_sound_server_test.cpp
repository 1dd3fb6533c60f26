// The SDL sound output against a sound server of the test's own that goes
// away and comes back. Skipped where the server or SDL's driver for it is
// missing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sound_device.h"
#include "platform/sdl/sound_server.h"

// The sound client library keeps a block of a connection whose server died
// (under the sanitizer build): its own, not ours, and its stack ends in the
// library, so only the library can be named.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n";
}

namespace platform::sdl {
namespace {

using sound_test::Clock;
using sound_test::FindProgram;
using sound_test::SoundClientEnvironment;
using sound_test::SoundServer;
namespace fs = std::filesystem;

struct Releaser {
  void operator()(RefCounted* object) const { object->Release(); }
};

class SdlSoundServer : public ::testing::TestWithParam<SoundPath> {
 protected:
  void SetUp() override {
    program_ = FindProgram("pulseaudio");
    if (program_.empty()) GTEST_SKIP() << "pulseaudio is missing: the sound server test is skipped";
    dir_ = fs::temp_directory_path() / ("zt-sound-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    server_ = std::make_unique<SoundServer>(dir_);
    ASSERT_TRUE(server_->Start(program_)) << "the sound server did not start";
    environment_ = std::make_unique<SoundClientEnvironment>(*server_, dir_);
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
    environment_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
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
  std::unique_ptr<SoundClientEnvironment> environment_;
  bool audioStarted_ = false;
  std::shared_ptr<AudioOutput> output_;
  std::unique_ptr<SoundDevice, Releaser> device_;
};

// A server that is restarted (asked to stop) and one that dies (killed):
// either way the music carries on from where it fell silent within a
// second of the server coming back, and again after a second outage. Both
// ways out: straight to the server, and through SDL's device.
TEST_P(SdlSoundServer, DeviceReopensWhenTheServerComesBackAndTheMusicGoesOn) {
  std::string error;
  output_ = OpenAudioOutput(&error, GetParam());
  ASSERT_TRUE(output_) << error;
  ASSERT_EQ(AudioOutputPath(*output_), GetParam()) << "the server was not reached";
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
    // A null sink that has just started may take its first samples only
    // after its idle block (up to 2 s): the device is back, the sink is slow.
    ASSERT_TRUE(Advances(music.get(), std::chrono::seconds(4))) << "no sound after the outage";
    // The effect did not wait for the device: it moved on by the outage.
    auto outageSamples =
        std::chrono::duration_cast<std::chrono::milliseconds>(back - lostAt).count() * 22050 / 1000;
    EXPECT_GE(PlayPosition(effect.get()), static_cast<uint32_t>(outageSamples) * 9 / 10);
    effect->Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlSoundServer,
                         ::testing::Values(SoundPath::kServer, SoundPath::kSdl),
                         [](const ::testing::TestParamInfo<SoundPath>& info) {
                           return info.param == SoundPath::kServer ? "Server" : "Sdl";
                         });

}  // namespace
}  // namespace platform::sdl
