// The SDL backend: a real window with OpenGL, keyboard, mouse, joystick and
// audio. main.cpp reaches it only through platform::Init.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

struct SDL_Window;

namespace platform::sdl {

// Starts SDL (video required; audio and joystick when present) and returns
// the backend, or null with the reason.
std::unique_ptr<Backend> Create(const Options& options, std::string* error);

// Presents the screen as Flush does and writes what the window shows to a
// PNG file (tests). ZT_SDL_SCREENSHOT=FILE does the same at the first present
// (ZT_SDL_SCREENSHOT_FRAME=N: the Nth) and again when the main window closes,
// for the smoke run.
bool CaptureWindowPng(const std::string& path, std::string* error);

// How many pictures the running backend has swapped into its window (tests).
int64_t PresentedFrameCount();

// Whether frames without a dialog reach the window as X images rather than
// through OpenGL (tests).
bool PresentsThroughX();

// Whether the first frame reached the window before OpenGL was loaded
// (tests).
bool FirstFrameBeforeOpenGl();

// The running backend's window, or null (tests).
SDL_Window* LiveWindow();

}  // namespace platform::sdl
