#include "gameplay/wave_scripts.h"

#include <string>

#include "app/game.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/world_fixture.h"

namespace {

class WaveScriptsTest : public WorldTest {};

std::vector<std::pair<int32_t, int32_t>> LivePlaces() {
  std::vector<std::pair<int32_t, int32_t>> places;
  for (Actor* a : LiveActors()) places.push_back({a->x, a->y});
  return places;
}

TEST_F(WaveScriptsTest, EveryWaveHasItsCountKindLimitSpeedAndController) {
  struct Case {
    int32_t wave, count, firstSprite, limit, speed;
    ActorUpdateFn controller;  // null: the do-nothing one
    ActorHitFn onHit;
  } cases[] = {
      {1, 22, 0, 6, 5, nullptr, KillActor},       {2, 20, 3, 8, 5, Sink, KillActor},
      {3, 24, 6, 10, 5, CircuitRight, KillAndHurry}, {4, 24, 9, 10, 5, nullptr, KillAndSpin},
      {5, 24, 12, 10, 5, MarchRight, KillActor},  {6, 29, 15, 10, 5, Bob, KillActor},
      {7, 46, 18, 6, 5, Glide, KillActor},        {8, 24, 21, 5, 5, nullptr, KillActor},
      {9, 20, 24, 10, 6, nullptr, KillActor},     {10, 29, 21, 6, 6, SideSweep, KillActor},
      {11, 36, 29, 6, 6, DriftBox, KillActor},    {12, 23, 32, 10, 6, Bob, KillActor},
      {13, 23, 35, 10, 6, SideSweep, KillActor},  {14, 24, 38, 10, 6, CircuitRight, KillAndHurry},
  };
  ResetActors();
  const ActorUpdateFn idle = Formation.update;
  for (const Case& c : cases) {
    SetEnemyShotLimit(3);  // whatever the previous wave left
    SetUpWave(c.wave);
    std::vector<Actor*> live = LiveActors();
    ASSERT_EQ(LiveActorCount(), c.count) << "wave " << c.wave;
    ASSERT_EQ(live.size(), static_cast<size_t>(c.count)) << "wave " << c.wave;
    EXPECT_EQ(shotLimit, c.limit) << "wave " << c.wave;
    EXPECT_EQ(shotSpeed, c.speed) << "wave " << c.wave;
    EXPECT_EQ(Formation.update, c.controller ? c.controller : idle) << "wave " << c.wave;
    for (Actor* a : live) {
      EXPECT_EQ(a->points, 50 + 50 * c.wave) << "wave " << c.wave;
      EXPECT_EQ(a->frames[0], c.firstSprite) << "wave " << c.wave;
      EXPECT_EQ(a->onHit, c.onHit) << "wave " << c.wave;
    }
  }
}

// Rings, orbiters, loopers and swayers have their place computed by their
// first update, but a laser shot still climbing when the wave starts is
// tested against them before that. Whatever the previous wave left in the
// formation record, they must stand where the first frame draws them.
TEST_F(WaveScriptsTest, ComputedKindsStartWhereTheFirstFrameDrawsThem) {
  struct Leftover {
    int32_t x, y;
  } leftovers[] = {{0, 0}, {384, 226}, {448, 16}, {1, 316}};
  for (int32_t w : {2, 4, 6, 8, 10, 12, 13}) {
    for (const Leftover& left : leftovers) {
      Formation.x = left.x;
      Formation.y = left.y;
      SetUpWave(w);
      std::vector<std::pair<int32_t, int32_t>> atStart = LivePlaces();
      UpdateActors();
      EXPECT_EQ(atStart, LivePlaces()) << "wave " << w << " after " << left.x << "," << left.y;
    }
  }
}

TEST_F(WaveScriptsTest, NeighboursAnimateOutOfStep) {
  SetUpWave(9);  // the eight-frame kind
  int32_t n = 0;
  for (Actor* a : LiveActors()) {
    ++n;
    EXPECT_EQ(a->frameCount, 8);
    EXPECT_EQ(a->frameIndex, n % 8);
    EXPECT_EQ(a->sprite, a->frames[n % 8]);
    EXPECT_EQ(a->animDelay, n % 5);
    EXPECT_EQ(a->animPeriod, 5);
  }
}

// The mask pictures, columns 0 to 15 left to right.
const char* const kRingMask[] = {
    "....XXXX........", "..XX....XX......", ".X........X.....", ".X..X..X..X.....",
    "X...X..X...X....", "X...X..X...X....", "X.X......X.X....", "X..X....X..X....",
    ".X..XXXX..X.....", ".X........X.....", "..XX....XX......", "....XXXX........",
};
const char* const kChevronMask[] = {
    "XXXXXXXXXXXXXXXX", ".X............X.", "..X....XX....X..", "...X..X..X..X...",
    "....X..XX..X....", ".....X....X.....", "......X..X......", ".......XX.......",
};

template <size_t N>
std::vector<std::pair<int32_t, int32_t>> MaskPlaces(const char* const (&rows)[N]) {
  std::vector<std::pair<int32_t, int32_t>> places;
  for (size_t r = 0; r < N; ++r)
    for (int32_t c = 0; c < 16; ++c)
      if (rows[r][c] == 'X') places.push_back({1 + 16 * c, 16 * static_cast<int32_t>(r) + 16});
  return places;
}

TEST_F(WaveScriptsTest, MaskWavesPlaceTheirEnemiesInRowMajorOrder) {
  SetUpWave(7);
  EXPECT_EQ(LivePlaces(), MaskPlaces(kRingMask));
  for (Actor* a : LiveActors()) EXPECT_EQ(a->update, Hold);

  SetUpWave(11);
  EXPECT_EQ(LivePlaces(), MaskPlaces(kChevronMask));
  // Wave 11 dresses the mask actors in its own kind, one shared delay.
  int32_t number = 0;
  for (Actor* a : LiveActors()) {
    static const uint8_t kDress[] = {29, 30, 31, 30};
    EXPECT_EQ(a->points, 600);
    EXPECT_EQ(a->frameCount, 4);
    EXPECT_EQ(a->frameIndex, number % 4);
    EXPECT_EQ(a->sprite, kDress[number % 4]);
    EXPECT_EQ(a->animDelay, 36 % 5);
    EXPECT_EQ(a->update, Hold);
    ++number;
  }
}

TEST_F(WaveScriptsTest, AMissingMaskLeavesTheWaveEmpty) {
  ResetActors();
  EXPECT_LT(SpawnMaskFormation(999), 0);
  EXPECT_EQ(LiveActorCount(), 0);
  EXPECT_EQ(Formation.next, nullptr);
}

TEST_F(WaveScriptsTest, NumbersOutsideTheTableGiveAnEmptyWave) {
  for (int32_t w : {0, 15, -3}) {
    SetUpWave(w);
    EXPECT_EQ(LiveActorCount(), 0) << w;
  }
}

TEST_F(WaveScriptsTest, BlockWavesStartOnTheirPatternPlaces) {
  std::vector<std::pair<int32_t, int32_t>> block;
  for (int32_t x = 32; x <= 160; x += 32)
    for (int32_t y = 0; y <= 84; y += 28) block.push_back({x, y});
  block.insert(block.end(), {{0, 28}, {192, 28}, {0, 56}, {192, 56}});

  for (int32_t w : {3, 5, 14}) {
    SetUpWave(w);
    EXPECT_EQ(LivePlaces(), block) << "wave " << w;
    // Follow with the formation where the wave starts it: wave 5's home
    // shift cancels its formation x of 1, the others start at x 0; all at y 16.
    for (Actor* a : LiveActors()) {
      EXPECT_EQ(a->px + Formation.x, a->x) << "wave " << w;
      EXPECT_EQ(a->py + Formation.y, a->y + 16) << "wave " << w;
    }
  }
}

}  // namespace
