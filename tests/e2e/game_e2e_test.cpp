// A scripted game on the real program: SPACE on the title screen starts it,
// the mouse fires at wave 1, the skip chord moves on to wave 2 and ESC twice
// aborts; the trace and the shot frames are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"
#include "support/trace_reader.h"

namespace {

constexpr int kSkipAt = 40000;   // ms: the skip chord
constexpr int kAbortAt = 44500;  // ms: ESC, released, ESC again

std::string GameScript() {
  std::vector<std::pair<int, std::string>> events = {
      {500, "key down SPACE"}, {600, "key up SPACE"},
      {3000, "shot intro.png"}, {10000, "shot banner.png"}, {20000, "shot wave1.png"},
      {kSkipAt, "key down SHIFT"}, {kSkipAt, "key down CONTROL"}, {kSkipAt, "key down PRIOR"},
      {kSkipAt + 100, "key up PRIOR"}, {kSkipAt + 100, "key up CONTROL"},
      {kSkipAt + 100, "key up SHIFT"}, {kSkipAt + 4000, "shot wave2.png"},
      {kAbortAt, "key down ESC"}, {kAbortAt + 100, "key up ESC"},
      {kAbortAt + 300, "shot pause.png"}, {kAbortAt + 400, "key down ESC"},
      {kAbortAt + 500, "key up ESC"},
      // Whatever follows the game (the Hall of Fame, name entry) ends here.
      {kAbortAt + 5000, "close"},
  };
  // Fire from the ship's starting place, slowly enough to keep the gun cool.
  for (int t = 12000; t < kSkipAt - 1000; t += 700) {
    events.push_back({t, "mouse down"});
    events.push_back({t + 80, "mouse up"});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script;
  for (const auto& [t, command] : events) script += std::to_string(t) + " " + command + "\n";
  return script;
}

// Pixels of `image` in the rectangle with exactly this colour.
int CountColour(const e2e::Image& image, int left, int top, int right, int bottom,
                const uint8_t* rgb) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint8_t* p = image.At(x, y);
      n += p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
    }
  return n;
}

int NonBlack(const e2e::Image& image, int left, int top, int right, int bottom) {
  const uint8_t black[3] = {0, 0, 0};
  return (right - left) * (bottom - top) - CountColour(image, left, top, right, bottom, black);
}

TEST(GameEndToEnd, ScriptedGameFollowsTheRulesInItsTrace) {
  e2e::TempDir dir;
  e2e::RunResult run = e2e::RunHeadless(dir, GameScript(), {"--trace", dir.File("trace.jsonl")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<TraceLine> t = ReadTrace(dir.File("trace.jsonl"));
  ASSERT_FALSE(t.empty());

  for (size_t i = 0; i < t.size(); ++i) ASSERT_EQ(t[i].frame, static_cast<int64_t>(i + 1));

  // Wave 1 is announced with an empty pool, then plays with 22 enemies.
  EXPECT_EQ(t.front().wave, 1);
  EXPECT_EQ(t.front().actors, 0);
  size_t first = 0;
  while (first < t.size() && t[first].actors == 0) ++first;
  ASSERT_LT(first, t.size());
  EXPECT_EQ(t[first].wave, 1);
  EXPECT_EQ(t[first].actors, 22);

  // Every kill in wave 1 adds 100; the skip empties the pool without points.
  int kills = 0;
  bool skipped = false;
  for (size_t i = first + 1; i < t.size() && t[i].wave == 1; ++i) {
    int32_t gained = t[i].score - t[i - 1].score;
    int32_t lost = t[i - 1].actors - t[i].actors;
    if (t[i].actors == 0 && gained == 0) {
      skipped = true;
      continue;
    }
    EXPECT_EQ(gained, 100 * lost) << "frame " << t[i].frame;
    kills += lost;
    EXPECT_TRUE(t[i].lives == t[i - 1].lives || t[i].lives == t[i - 1].lives - 1)
        << "frame " << t[i].frame;
    EXPECT_LE(t[i].lasers, 3);
    EXPECT_LE(t[i].enemyShots, 6);  // wave 1's limit
    EXPECT_LE(t[i].explosions, 10);
    EXPECT_GE(t[i].shipX, 0);
    EXPECT_LE(t[i].shipX, 624);
    EXPECT_LT(t[i].gun, 45);
  }
  EXPECT_GT(kills, 0);
  EXPECT_TRUE(skipped);
  EXPECT_GE(t.back().score, 100 * kills);

  // The chord moved the game on to wave 2, which plays its 20 enemies.
  size_t second = first;
  while (second < t.size() && !(t[second].wave == 2 && t[second].actors > 0)) ++second;
  ASSERT_LT(second, t.size());
  EXPECT_EQ(t[second].actors, 20);
  EXPECT_GT(t[second].ms, static_cast<uint32_t>(kSkipAt));

  // ESC twice aborted it at once: no game-over frames, lives left.
  EXPECT_EQ(t.back().wave, 2);
  EXPECT_GE(t.back().lives, 1);
  EXPECT_LT(t.back().ms, static_cast<uint32_t>(kAbortAt + 600));

  // The frames themselves: the heads-up band's rules, enemies and stars in
  // the playfield, and a ship at the bottom.
  for (const char* name : {"intro.png", "banner.png", "wave1.png", "wave2.png", "pause.png"}) {
    e2e::Image shot = e2e::ReadPng(dir.File(name));
    ASSERT_TRUE(shot.ok()) << name;
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_GT(NonBlack(shot, 0, 13, 640, 15), 600) << name << ": the rules under the band";
    EXPECT_GT(NonBlack(shot, 0, 0, 120, 12), 0) << name << ": SCORE";
  }
  for (const char* name : {"wave1.png", "wave2.png"}) {
    e2e::Image shot = e2e::ReadPng(dir.File(name));
    EXPECT_GT(NonBlack(shot, 0, 15, 640, 400), 500) << name << ": enemies";
    EXPECT_GT(NonBlack(shot, 0, 464, 640, 480), 20) << name << ": the ship";
  }
}

TEST(GameEndToEnd, AnUnopenableTraceFileIsAnError) {
  e2e::TempDir dir;
  e2e::RunResult run =
      e2e::RunHeadless(dir, "100 close\n", {"--trace", dir.File("missing/folder/trace.jsonl")});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("missing/folder/trace.jsonl"), std::string::npos) << run.err;
}

}  // namespace
