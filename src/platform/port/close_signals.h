// SIGINT, SIGTERM and SIGHUP ask the program to close, as closing its window does.
// The handler only sets a flag; the event loop turns it into a close request.
#pragma once

namespace platform::sdl {

void InstallCloseSignals();
void RestoreCloseSignals();
// Raised by a signal or by RequestClose; returns whether it was raised and
// lowers it.
bool TakeCloseRequest();
void RaiseCloseRequest();

}  // namespace platform::sdl
