// --trace FILE: one JSON line per presented frame of play.
//
// A frame of play is one pass of PlayFrame (wave announcements, play,
// after-play and game over); the hyperspace introduction and the pause are
// not frames of play. "frame" counts them from 1 over the whole run, across
// games; "ms" is the platform clock.
#pragma once

#include <string>

// Opens (truncates) the trace file; false with a message when it cannot.
bool TraceOpen(const std::string& path, std::string* error);
// Closes the file. False, with one line in `error`, when any line or the
// close failed (a full disk): after the first failed line nothing more is
// written.
bool TraceClose(std::string* error = nullptr);
void TraceFrame();  // called after each play frame is presented
