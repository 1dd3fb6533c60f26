#include "app/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "platform/platform.h"

namespace {
FILE* traceFile = nullptr;
int64_t traceFrames = 0;
}  // namespace

bool TraceOpen(const std::string& path, std::string* error) {
  TraceClose();
  traceFile = std::fopen(path.c_str(), "w");
  if (!traceFile) {
    if (error) *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  traceFrames = 0;
  return true;
}

void TraceClose() {
  if (traceFile) std::fclose(traceFile);
  traceFile = nullptr;
}

bool TraceEnabled() { return traceFile != nullptr; }

void TraceFrame() {
  if (!traceFile) return;
  ++traceFrames;
  std::fprintf(traceFile,
               "{\"frame\":%lld,\"ms\":%u,\"wave\":%d,\"score\":%d,\"lives\":%d,\"shipX\":%d,"
               "\"gun\":%d,\"actors\":%d,\"enemyShots\":%d,\"lasers\":%d,\"explosions\":%d}\n",
               static_cast<long long>(traceFrames), platform::BackendTickCount(), wave, score, lives,
               shipX, gunTemperature, LiveActorCount(), EnemyShotsInFlight(), LasersInFlight(),
               ExplosionsInFlight());
}
