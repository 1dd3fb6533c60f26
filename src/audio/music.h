// The two-voice music sequencer streaming into a looping buffer.
#pragma once

#include <cstdint>

#include "runtime/object.h"

void StartMusic(int32_t song);
void StopMusic();
void MusicTick();

// Set-up and release, called by module 15.
Status MusicSetUp();
void MusicRelease();
