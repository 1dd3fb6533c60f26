// The frame step, wave play, pause and the hyperspace introduction.
#pragma once

#include <cstdint>

void UpdateWorld();
void DrawWorld();
void EraseWorld();

// One play frame: update, draw, the caller's overlay, present, pump, play
// keys, erase. `overlay` may be null.
void PlayFrame(void (*overlay)(void* context) = nullptr, void* context = nullptr);
void PlayFrames();
void PlayWave(int32_t wave);
void CheckPlayKeys();
void PauseGame();
void HyperspaceIntro();
void CaptureMouse(bool capture);
