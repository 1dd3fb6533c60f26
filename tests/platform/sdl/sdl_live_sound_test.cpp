// The SDL backend's sound while its sound server restarts under a running
// program: the backend's own event pump must notice and reopen. Runs from the
// sdl_smoke test under Xvfb (ZT_SDL_LIVE=1); skipped without pulseaudio.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sound_server.h"

namespace platform {
namespace {

using sound_test::Clock;
using sound_test::SoundServer;

TEST(SdlLiveSound, TheBackendHearsTheServerGoAndOpensItsDeviceAgainWhenItIsBack) {
  if (!std::getenv("ZT_SDL_LIVE")) GTEST_SKIP() << "runs under Xvfb from sdl_smoke";
  std::string program = sound_test::FindProgram("pulseaudio");
  if (program.empty()) GTEST_SKIP() << "pulseaudio is missing: the live sound test is skipped";
  auto dir = std::filesystem::temp_directory_path() / ("zt-live-sound-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Cleanup {
    std::filesystem::path dir;
    bool started = false;
    ~Cleanup() {
      if (started) Shutdown();
      std::filesystem::remove_all(dir);
    }
  } cleanup{dir};
  SoundServer server(dir);
  ASSERT_TRUE(server.Start(program)) << "the sound server did not start";
  sound_test::SoundClientEnvironment environment(server, dir);
  Options options;
  options.port.scale = 1;
  std::string error;
  ASSERT_TRUE(Init(options, &error)) << error;
  cleanup.started = true;

  SoundDevice* sound = nullptr;
  ASSERT_EQ(Os().Audio().CreateSoundDevice(&sound), S_OK);
  SoundBufferObject* music = nullptr;
  ASSERT_EQ(sound->CreateBuffer(44100, &music), S_OK);
  ASSERT_EQ(music->Play(kPlayLooping), S_OK);
  auto position = [&] {
    uint32_t play = 0, write = 0;
    music->GetCurrentPosition(&play, &write);
    return play;
  };
  // Whether the music moves on while the program polls its messages.
  auto advances = [&](Clock::duration limit) {
    uint32_t from = position();
    return SoundServer::Wait(
        [&] {
          Message m;
          Os().Queue().PeekMessage(&m);
          return position() != from;
        },
        limit);
  };

  EXPECT_TRUE(advances(std::chrono::seconds(2))) << "no sound before the restart";
  server.Stop(SIGTERM);
  advances(std::chrono::milliseconds(500));
  EXPECT_FALSE(advances(std::chrono::milliseconds(300))) << "sound went on with no server";
  ASSERT_TRUE(server.Start(program)) << "the sound server did not start again";
  // A null sink that has just started may take its first samples only after
  // its idle block (up to 2 s).
  EXPECT_TRUE(advances(std::chrono::seconds(4)))
      << "the program stayed silent after the server came back";

  music->Release();
  sound->Release();
}

}  // namespace
}  // namespace platform
