// One frame step of play (UpdateWorld, DrawWorld, EraseWorld; no present)
// with wave 7's 46 enemies, 10 enemy shots, 3 laser shots and 10 explosions
// in flight, beside a bare clear of a 640 x 480 frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/game.h"
#include "app/wave_play.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/hud.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "gameplay/wave_scripts.h"
#include "headless_program.h"

namespace {

// The program started on the headless backend, once for the whole run.
bool StartProgram() {
  static bool started = bench::StartHeadlessProgram();
  return started;
}

// Puts every moving thing back where it keeps flying for another frame, so
// each step works on the same load: shots far from the ship and the
// enemies, explosions at the start of their animation.
void HoldLoad() {
  for (LaserShot& s : LaserShots) s.y = 440;
  for (EnemyShot* s = EnemyShotHead.next; s; s = s->next) s->y = 100;
  for (Explosion* e = ExplosionHead.next; e; e = e->next) {
    e->y = 300;
    e->frame = 7;
    e->delay = 1;
  }
}

void SetUpLoad() {
  ResetShip();
  ResetLasers();
  ResetEnemyShots();
  ResetExplosions();
  shipDestroyed = false;
  LayoutHud();
  SetUpWave(7);
  SetEnemyShotLimit(10);
  for (int i = 0; i < 10; ++i) FireEnemyShot(20 + 60 * i, 100);
  for (int i = 0; i < 3; ++i) FireLaser(40 + 200 * i, 450);
  for (int i = 0; i < 10; ++i) SpawnExplosion(8 + 62 * i, 300, 1, 0);
  HoldLoad();
}

void BM_FrameStep(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  SetUpLoad();
  if (LiveActorCount() != 46 || EnemyShotsInFlight() != 10 || LasersInFlight() != 3 ||
      ExplosionsInFlight() != 10) {
    state.SkipWithError("the load is not in flight");
    return;
  }
  for (auto _ : state) {
    UpdateWorld();
    DrawWorld();
    EraseWorld();
    HoldLoad();
  }
  state.counters["actors"] = LiveActorCount();
}
BENCHMARK(BM_FrameStep);

// Baseline: clearing a 640 x 480 frame.
void BM_BareClear(benchmark::State& state) {
  std::vector<uint8_t> frame(640 * 480, 1);
  for (auto _ : state) {
    std::memset(frame.data(), 0, frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareClear);

}  // namespace

BENCHMARK_MAIN();
