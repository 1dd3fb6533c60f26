// The Win32 backend: the program's window on a real Windows window, its
// frame through GDI, sound through waveOut, XInput gamepads and joysticks,
// real dialogs and the registry. main.cpp reaches it only through
// platform::Init.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform::win32 {

// Returns the backend, or null with the reason.
std::unique_ptr<Backend> Create(const Options& options, std::string* error);

}  // namespace platform::win32
