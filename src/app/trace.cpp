/*
 * Writes one JSON line per play frame to the file TraceOpen opened, until TraceClose. The first
 * failure of a write or of the close is kept in traceError; it stops later frames and is reported
 * by TraceClose, which then clears it.
 */
#include "app/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "platform/platform.h"
#include "platform/port/printable.h"

namespace {
FILE* traceFile = nullptr;
int64_t traceFrames = 0;
std::string tracePath;
std::string traceError;  // the first failure

// Only the first failure is kept; an errno of 0, cleared before each call, gives the plain "write
// failed" text.
void Fail() {
  if (traceError.empty())
    traceError = "cannot write trace file " + platform::Printable(tracePath) + ": " +
                 (errno ? std::strerror(errno) : "write failed");
}
}  // namespace

bool TraceOpen(const std::string& path, std::string* error) {
  // Any file still open is closed first, and its pending failure cleared.
  TraceClose();
  // Binary: the same bytes on every system, with no line ends translated.
  traceFile = std::fopen(path.c_str(), "wb");
  if (!traceFile) {
    if (error)
      *error = "cannot open trace file " + platform::Printable(path) + ": " + std::strerror(errno);
    return false;
  }
  tracePath = path;
  traceError.clear();
  traceFrames = 0;
  return true;
}

bool TraceClose(std::string* error) {
  if (traceFile) {
    // Cleared so Fail can tell whether fclose set errno.
    errno = 0;
    if (std::fclose(traceFile) != 0) Fail();
  }
  traceFile = nullptr;
  const bool ok = traceError.empty();
  if (!ok && error) *error = traceError;
  traceError.clear();
  return ok;
}

void TraceFrame() {
  if (!traceFile || !traceError.empty()) return;
  // Frame numbers start at 1 after each TraceOpen.
  ++traceFrames;
  errno = 0;
  const int written = std::fprintf(traceFile,
               "{\"frame\":%lld,\"ms\":%u,\"wave\":%d,\"score\":%d,\"lives\":%d,\"shipX\":%d,"
               "\"gun\":%d,\"actors\":%d,\"enemyShots\":%d,\"lasers\":%d,\"explosions\":%d}\n",
               static_cast<long long>(traceFrames), platform::BackendTickCount(), wave, score, lives,
               shipX, gunTemperature, LiveActorCount(), EnemyShotsInFlight(), LasersInFlight(),
               ExplosionsInFlight());
  // A negative result records the failure; the check at the top then skips every later frame.
  if (written < 0) Fail();
}
