/*
 * Builds the fourteen waves. SetUpWave clears the actor pool and the enemy fire settings, then
 * runs the script WaveTable holds for the 1-based wave number. Each script spawns actors from an
 * EnemyKind, which carries a frame list and its length, and installs a formation controller.
 * PlaceForFirstFrame then positions the actors. SpawnMaskFormation places enemies from a 16 × 16
 * bitmap resource, and waves 7 and 11 use it.
 */
#include "gameplay/wave_scripts.h"

#include "base/game_utils.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_kinds.h"
#include "gameplay/enemy_shots.h"

namespace {

// Each list plays out and back (0,1,2,1), so looping it never jumps. kFrames9 does the same over
// eight entries, which is why kWave9 gives a count of 8.
constexpr uint8_t kFrames1[] = {0, 1, 2, 1};
constexpr uint8_t kFrames2[] = {3, 4, 5, 4};
constexpr uint8_t kFrames3[] = {6, 7, 8, 7};
constexpr uint8_t kFrames4[] = {9, 10, 11, 10};
constexpr uint8_t kFrames5[] = {12, 13, 14, 13};
constexpr uint8_t kFrames6[] = {15, 16, 17, 16};
constexpr uint8_t kFrames7[] = {18, 19, 20, 19};
constexpr uint8_t kFrames8[] = {21, 22, 23, 22};
constexpr uint8_t kFrames9[] = {24, 25, 26, 27, 28, 27, 26, 25};
constexpr uint8_t kFrames11[] = {29, 30, 31, 30};
constexpr uint8_t kFrames12[] = {32, 33, 34, 33};
constexpr uint8_t kFrames13[] = {35, 36, 37, 36};
constexpr uint8_t kFrames14[] = {38, 39, 40, 39};

constexpr EnemyKind kWave1 = {kFrames1, 4, 100};
constexpr EnemyKind kWave2 = {kFrames2, 4, 150};
constexpr EnemyKind kWave3 = {kFrames3, 4, 200};
constexpr EnemyKind kWave4 = {kFrames4, 4, 250};
constexpr EnemyKind kWave5 = {kFrames5, 4, 300};
constexpr EnemyKind kWave6 = {kFrames6, 4, 350};
constexpr EnemyKind kWave7 = {kFrames7, 4, 400};
constexpr EnemyKind kWave8 = {kFrames8, 4, 450};
constexpr EnemyKind kWave9 = {kFrames9, 8, 500};
constexpr EnemyKind kWave10 = {kFrames8, 4, 550};
constexpr EnemyKind kWave12 = {kFrames12, 4, 650};
constexpr EnemyKind kWave13 = {kFrames13, 4, 700};
constexpr EnemyKind kWave14 = {kFrames14, 4, 750};

constexpr uint32_t kMaskRing = 128;     // wave 7, 46 enemies
constexpr uint32_t kMaskChevron = 129;  // wave 11, 36 enemies

// The 7 x 4 block without its corners, in spawn order.
void SpawnBlock(const EnemyKind& kind, int32_t homeShift, bool hurry) {
  // With hurry set, each follower's onHit is replaced by KillAndHurry.
  auto place = [&](int32_t x, int32_t y) {
    Actor* a = SpawnFollower(kind, x, y, homeShift);
    if (hurry) a->onHit = KillAndHurry;
  };
  // 5 columns (x 32..160) by 4 rows (y 0..84) gives 20 actors. The four placed after them fill the
  // outer columns on the middle two rows, 24 in all.
  for (int32_t x = 32; x <= 160; x += 32)
    for (int32_t y = 0; y <= 84; y += 28) place(x, y);
  place(0, 28);
  place(192, 28);
  place(0, 56);
  place(192, 56);
}

void Wave1() {
  // 22 bouncers in a rising staircase: x runs 24..528 and y runs 21..126.
  for (int32_t i = 1; i <= 22; ++i) SpawnBouncer(kWave1, 24 * i, 16 + 5 * i, 2);
  SetEnemyShotLimit(6);
}

void Wave2() {
  // Ten angles 36° apart. Each is spawned in two mirrored rings whose last two values have
  // opposite signs.
  for (int32_t angle = 0; angle <= 324; angle += 36) {
    SpawnRing(kWave2, 160, 91, angle, -3, -2, false);
    SpawnRing(kWave2, 456, 91, angle, 3, 2, false);
  }
  SetUpSink();
  SetEnemyShotLimit(8);
}

void Wave3() {
  SpawnBlock(kWave3, 0, true);
  SetUpCircuit(1, 432, 262);
}

void Wave4() {
  // 24 orbiters, 15° apart, around (312, 102).
  for (int32_t angle = 0; angle <= 345; angle += 15) SpawnOrbiter(kWave4, 312, 102, angle);
  SetEnemyShotLimit(10);
}

void Wave5() {
  SpawnBlock(kWave5, -1, false);
  SetUpMarch();
}

void Wave6() {
  // Phases 0..448 in steps of 16 give 29 loopers.
  for (int32_t phase = 0; phase <= 448; phase += 16) SpawnLooper(kWave6, phase);
  SetUpBob();
}

void Wave7() {
  // If the mask cannot be placed, the wave keeps what SetUpWave left: no controller and no new
  // shot limit.
  if (Failed(SpawnMaskFormation(kMaskRing))) return;
  SetUpGlide();
  SetEnemyShotLimit(6);
}

void Wave8() {
  for (int32_t angle = 0; angle <= 330; angle += 30) {
    SpawnRing(kWave8, 160, 166, angle, -2, -1, true);
    SpawnRing(kWave8, 464, 166, angle, 2, 1, true);
  }
  SetEnemyShotLimit(5);
}

void Wave9() {
  // Ten mirrored pairs about x = 320, spreading 22 px per step and moving in opposite directions;
  // k = 0 puts both at (320, 16).
  for (int32_t k = 0; k <= 9; ++k) {
    SpawnBouncer(kWave9, 320 - 22 * k, 16 + 22 * k, -4);
    SpawnBouncer(kWave9, 320 + 22 * k, 16 + 22 * k, 4);
  }
}

void Wave10() {
  for (int32_t phase = 0; phase <= 448; phase += 16) SpawnSwayer(kWave10, phase);
  SetUpSideSweep();
  SetEnemyShotLimit(6);
}

void Wave11() {
  if (Failed(SpawnMaskFormation(kMaskChevron))) return;
  // The mask spawner gives its actors the ring wave's look; this wave
  // re-dresses them, all sharing one animation delay.
  int32_t number = 0;
  // number counts the actors in list order. It staggers frameIndex 0..3, so neighbours animate out
  // of step while their delay is the same.
  for (Actor* a = Formation.next; a; a = a->next, ++number) {
    a->frames = kFrames11;
    a->frameCount = 4;
    a->frameIndex = static_cast<uint8_t>(number % 4);
    a->sprite = kFrames11[a->frameIndex];
    a->animPeriod = 5;
    a->animDelay = liveCount % 5;
    a->points = 600;
  }
  SetUpDriftBox();
  SetEnemyShotLimit(6);
}

void Wave12() {
  // Phases 0..704 in steps of 32 give 23 actors.
  for (int32_t phase = 0; phase <= 704; phase += 32) SpawnLooper(kWave12, phase);
  SetUpBob();
}

void Wave13() {
  for (int32_t phase = 0; phase <= 704; phase += 32) SpawnSwayer(kWave13, phase);
  SetUpSideSweep();
}

void Wave14() {
  SpawnBlock(kWave14, 0, true);
  SetUpCircuit(2, 416, 316);
}

using WaveScript = void (*)();
// Indexed by wave - 1.
constexpr WaveScript WaveTable[kWaveCount] = {
    Wave1, Wave2, Wave3, Wave4, Wave5, Wave6, Wave7,
    Wave8, Wave9, Wave10, Wave11, Wave12, Wave13, Wave14,
};

}  // namespace

Status SpawnMaskFormation(uint32_t id) {
  uint8_t* mask = nullptr;
  uint32_t size = 0;
  Status status = LoadResourceBytes(kTypeSHPE, id, &mask, &size);
  if (Failed(status)) return status;
  // 16 rows of 2 bytes need 32 bytes. The buffer is freed on this path too.
  if (size < 32) {
    FreeResourceBytes(mask);
    return E_FAIL;
  }
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < 16; ++c) {
      // Two bytes per row, most significant bit first. For r = 1 and c = 9, the code reads byte 3
      // with mask 0x40 and places at (145, 16).
      uint8_t bits = mask[2 * r + c / 8];
      if (bits & (0x80 >> (c % 8))) SpawnBreakaway(kWave7, 1 + 16 * c, 16 * r);
    }
  }
  FreeResourceBytes(mask);
  return status;
}

void SetUpWave(int32_t wave) {
  // These three calls run before the range check. A wave outside 1..14 therefore leaves an empty
  // pool with these settings.
  ResetActors();
  SetEnemyShotLimit(-1);
  SetEnemyShotSpeed(wave <= 8);
  if (wave < 1 || wave > kWaveCount) return;
  WaveTable[wave - 1]();
  PlaceForFirstFrame();
}
