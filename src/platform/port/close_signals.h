// A close request from outside the program's windows: SIGINT, SIGTERM and
// SIGHUP (the terminal closed) on POSIX systems, or a backend's own notice
// (the display gone; on Windows, the console closed or the session ending).
// It means what closing the main window means: every module shuts down and
// the record is saved. The raising side only sets a flag, so a signal
// handler may raise it; the backend takes it at its next poll or wait and
// asks the program to close.
#pragma once

namespace platform {

// Turns the three signals into close requests until RestoreCloseSignals
// puts the handlers before them back.
void InstallCloseSignals();
void RestoreCloseSignals();

// Safe in a signal handler.
void RaiseCloseRequest();
// Whether a request was raised since the last call; lowers it.
bool TakeCloseRequest();

}  // namespace platform
