// Recording a run and playing it back (--record, --play, --timedemo).
//
// A recording holds everything the program read as input, at the level it
// reads it (the clock, keyboard snapshots and key states, queued messages,
// joystick reads, store reads, dialog commands and message-box answers),
// stamped with the frame it was read on, plus a check of the game's state
// once a second of play. Playing it back puts the same answers in front of
// the program on either backend; the player's store is never written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {
class Backend;
}

namespace platform::replay {

// Before platform::Init. Creates FILE and writes the header; false with a
// message when it cannot.
bool StartRecording(const std::string& path, std::string* error);
// Before platform::Init. Reads and checks the whole file; false with
// "FILE:LINE: message" and nothing else done when it is not a replay this
// program can play.
bool LoadReplay(const std::string& path, std::string* error);

// Whether a recording or a replay runs (or is set up to).
bool Active();

// platform::Init puts the recorder or the player in front of the backend,
// or drops them when the backend could not start.
bool Pending();
std::unique_ptr<Backend> Wrap(std::unique_ptr<Backend> backend);
void Abandon();

// The game's state at a frame of play: written into a recording, compared
// with it in a replay (a difference ends the replay with exit status 3).
void CheckState(int64_t playFrame, std::initializer_list<int32_t> state);

// 3 once a replay has parted from its recording, otherwise 0. Kept after
// platform::Shutdown.
int ExitStatus();
// Frames (vertical blanks) the last replay or recording ran for.
int64_t Frames();
// After platform::Shutdown: false with one line when the recording could
// not be written whole (a full disk, /dev/full). The lines written before
// the failure stay in the file, a playable prefix.
bool RecordingWritten(std::string* error);

}  // namespace platform::replay
