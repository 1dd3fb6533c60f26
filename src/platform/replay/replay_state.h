// What outlives the recorder or player: the exit status and the frames run.
// Internal to src/platform/replay/.
#pragma once

#include <cstdint>

namespace platform::replay {

void NoteDiverged();
void NoteFrames(int64_t frames);

}  // namespace platform::replay
