// The server path's mix history: what it hands out must be what the plain
// mixer gives, and a remix after a voice changed must sound as if the change
// had come at the remix's first sample.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/pulse/mix_queue.h"

namespace platform::sdl {
namespace {

// A loud looping tune and a loud shot, so that their sum clamps.
struct Scene {
  std::vector<uint8_t> tune, shot;
  Voice music, laser;

  Scene() : tune(997), shot(3001) {
    for (size_t i = 0; i < tune.size(); ++i) tune[i] = static_cast<uint8_t>(40 + (i * 7) % 180);
    for (size_t i = 0; i < shot.size(); ++i) shot[i] = static_cast<uint8_t>(250 - (i * 13) % 240);
    music = {tune.data(), static_cast<uint32_t>(tune.size()), 5, true, true, 60};
    laser = {shot.data(), static_cast<uint32_t>(shot.size()), 0, true, false, 100};
  }
  std::vector<uint8_t> Plain(size_t frames) {
    Voice* voices[] = {&music, &laser};
    std::vector<uint8_t> out(frames);
    MixVoices(voices, 2, out.data(), frames);
    return out;
  }
};

std::vector<uint8_t> Mixed(MixQueue& queue, size_t frames) {
  std::vector<uint8_t> out(frames);
  queue.Mix(out.data(), frames);
  return out;
}

TEST(SdlMixQueue, MixesAsThePlainMixerAcrossItsRing) {
  Scene plain, queued;
  MixQueue queue;
  queue.Add(&queued.music);
  queue.Add(&queued.laser);
  // Odd pieces, together longer than the history, so they cross its end.
  for (size_t frames : {1u, 700u, 5000u, 4096u, 333u}) {
    SCOPED_TRACE(frames);
    ASSERT_EQ(Mixed(queue, frames), plain.Plain(frames));
  }
  EXPECT_EQ(queue.Mixed(), 1u + 700 + 5000 + 4096 + 333);
  EXPECT_EQ(queued.laser.playing, plain.laser.playing);
  EXPECT_EQ(queued.music.position, plain.music.position);
}

TEST(SdlMixQueue, ARemixSoundsAsIfTheChangeCameAtItsFirstSample) {
  struct Case {
    std::string name;
    std::function<void(Scene&)> setup;   // before any mixing
    std::function<void(Scene&)> change;  // what the game does
    size_t mixed, back, expected;        // samples mixed before it; asked back; remixed
  };
  const std::vector<Case> cases = {
      {"a shot starts", [](Scene& s) { s.laser.playing = false; },
       [](Scene& s) { s.laser.playing = true; }, 2000, 600, 600},
      {"a shot stops", [](Scene&) {}, [](Scene& s) { s.laser.playing = false; }, 1500, 900, 900},
      {"a playing shot starts over", [](Scene&) {}, [](Scene& s) { s.laser.position = 0; }, 1200,
       700, 700},
      {"the music starts under a shot", [](Scene& s) { s.music.playing = false; },
       [](Scene& s) { s.music.playing = true; }, 800, 500, 500},
      {"more asked back than was mixed", [](Scene& s) { s.laser.playing = false; },
       [](Scene& s) { s.laser.playing = true; }, 100, 1000, 100},
      {"more asked back than is remembered", [](Scene& s) { s.laser.playing = false; },
       [](Scene& s) { s.laser.playing = true; }, 40000, 20000, MixQueue::kHistory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene plain, queued;
    c.setup(plain);
    c.setup(queued);
    std::vector<uint8_t> expected = plain.Plain(c.mixed - c.expected);
    c.change(plain);
    std::vector<uint8_t> tail = plain.Plain(c.expected);
    expected.insert(expected.end(), tail.begin(), tail.end());

    MixQueue queue;
    queue.Add(&queued.music);
    queue.Add(&queued.laser);
    std::vector<uint8_t> got = Mixed(queue, c.mixed);
    c.change(queued);
    Voice* changed = &queued.laser;
    if (c.name.find("music") != std::string::npos) changed = &queued.music;
    std::vector<uint8_t> remixed(c.back);
    ASSERT_EQ(queue.Remix(changed, c.back, remixed.data()), c.expected);
    std::copy_n(remixed.begin(), c.expected, got.end() - static_cast<ptrdiff_t>(c.expected));
    EXPECT_EQ(got, expected);
    // And the voices go on from the same places.
    EXPECT_EQ(Mixed(queue, 1000), plain.Plain(1000));
  }
}

TEST(SdlMixQueue, AVoiceTakenAwayLeavesWhatItPlayedAndCannotBeRemixed) {
  Scene scene;
  MixQueue queue;
  queue.Add(&scene.music);
  queue.Add(&scene.laser);
  std::vector<uint8_t> before = Mixed(queue, 400);
  queue.Remove(&scene.laser);
  uint8_t out[400];
  EXPECT_EQ(queue.Remix(&scene.laser, 400, out), 0u);
  // Remixing the music without a change gives the same samples back: the
  // shot's part of them stays.
  scene.music.position = 5;
  ASSERT_EQ(queue.Remix(&scene.music, 400, out), 400u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 400), before);
}

}  // namespace
}  // namespace platform::sdl
