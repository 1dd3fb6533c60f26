// Three sound effects, the square-wave synthesizer and the note table.
#pragma once

#include <cstdint>

#include "runtime/object.h"

enum SoundEffect : int32_t {
  SoundExplosion = 0,
  SoundShot = 1,
  SoundBeep = 2,
};

extern const uint32_t NoteTable[128];

void PlaySoundEffect(int32_t effect);
void RenderSquareWave(uint8_t* buffer, uint32_t count, uint32_t frequency);
void RenderNote(uint8_t* buffer, uint32_t count, uint32_t note);

Status SoundInit();  // module 15 (effects and music)
void SoundShutdown();
