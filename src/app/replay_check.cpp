/*
 * Counts play frames only while a replay is active, and on every 60th one (60, 120, ...) passes
 * wave, score, lives and shipX to CheckState.
 */
#include "app/replay_check.h"

#include <cstdint>

#include "app/game.h"
#include "gameplay/player_ship.h"
#include "platform/replay.h"

namespace {
constexpr int64_t kFramesBetweenChecks = 60;
int64_t playFrames = 0;
}  // namespace

void ReplayCheckFrame() {
  if (!platform::replay::Active()) return;
  if (++playFrames % kFramesBetweenChecks == 0)
    platform::replay::CheckState(playFrames, {wave, score, lives, shipX});
}
