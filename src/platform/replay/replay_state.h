// What outlives the recorder or player: the exit status, the frames run and
// whether the recording was written.
// Internal to src/platform/replay/.
#pragma once

#include <cstdint>

namespace platform::replay {

void NoteDiverged();
void NoteFrames(int64_t frames);
// Recording: the first write that failed (errno), for RecordingWritten; the
// recorder writes nothing after it.
void NoteRecordingFailed(int error);
bool RecordingFailed();

}  // namespace platform::replay
