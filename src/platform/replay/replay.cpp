// Setting up a recording or a replay before the backend starts.
#include "platform/replay.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/port/files.h"
#include "platform/port/printable.h"
#include "platform/backend.h"
#include "platform/replay/journal.h"
#include "platform/replay/replay_state.h"

namespace platform::replay {

namespace {

// Some 160 hours of play at the shipped long game's rate of lines.
constexpr size_t kMaxReplayBytes = size_t{256} << 20;

Journal* gCurrent = nullptr;
FILE* gPendingOut = nullptr;
bool gPendingPlay = false;
Recording gPendingRecording;
std::string gPendingPath;
int gExitStatus = 0;
int64_t gFrames = 0;
std::string gRecordPath;
std::string gRecordError;  // the first write of the recording that failed

}  // namespace

Journal* Current() { return gCurrent; }
void SetCurrent(Journal* journal) { gCurrent = journal; }
void NoteDiverged() { gExitStatus = 3; }
void NoteFrames(int64_t frames) { gFrames = frames; }

void NoteRecordingFailed(int error) {
  if (gRecordError.empty())
    gRecordError = "cannot write recording file " + Printable(gRecordPath) + ": " +
                   std::strerror(error);
}

bool RecordingFailed() { return !gRecordError.empty(); }

bool RecordingWritten(std::string* error) {
  if (gRecordError.empty()) return true;
  *error = gRecordError;
  gRecordError.clear();
  return false;
}

bool StartRecording(const std::string& path, std::string* error) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) {
    *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
    return false;
  }
  gRecordPath = path;
  gRecordError.clear();
  // Unbuffered from here on: each line goes out whole or the recording
  // stops, so the file is always a playable prefix.
  const std::string header = HeaderLine() + "\n";
  if (!WriteAll(fileno(out), header.data(), header.size())) {
    NoteRecordingFailed(errno);
    if (::ftruncate(fileno(out), 0) != 0) {
      // A device keeps what it took.
    }
  }
  if (gPendingOut) std::fclose(gPendingOut);
  gPendingOut = out;
  gPendingPlay = false;
  return true;
}

bool LoadReplay(const std::string& path, std::string* error) {
  // A FIFO would hang the start and /dev/zero fill the memory: like a script,
  // only a regular file of bounded size is read.
  std::string text;
  if (!ReadInputFile(path, kMaxReplayBytes, &text, error)) return false;
  Recording recording;
  std::string why;
  if (!Parse(text, &recording, &why)) {
    *error = Printable(path) + ":" + why;
    return false;
  }
  gPendingRecording = std::move(recording);
  gPendingPath = path;
  gPendingPlay = true;
  return true;
}

bool Active() { return gCurrent != nullptr || Pending(); }
bool Pending() { return gPendingOut != nullptr || gPendingPlay; }

std::unique_ptr<Backend> Wrap(std::unique_ptr<Backend> backend) {
  gExitStatus = 0;
  gFrames = 0;
  if (gPendingOut) {
    FILE* out = gPendingOut;
    gPendingOut = nullptr;
    return std::make_unique<Journal>(std::move(backend), out);
  }
  if (gPendingPlay) {
    gPendingPlay = false;
    return std::make_unique<Journal>(std::move(backend), std::move(gPendingRecording),
                                            gPendingPath);
  }
  return backend;
}

void Abandon() {
  if (gPendingOut) std::fclose(gPendingOut);
  gPendingOut = nullptr;
  gPendingPlay = false;
  gPendingRecording = Recording{};
}

void CheckState(int64_t playFrame, std::initializer_list<int32_t> state) {
  if (gCurrent) gCurrent->Check(playFrame, state);
}

int ExitStatus() { return gExitStatus; }
int64_t Frames() { return gCurrent ? gCurrent->Frame() : gFrames; }

}  // namespace platform::replay
