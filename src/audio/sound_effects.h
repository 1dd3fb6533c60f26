// Three sound effects, the square-wave synthesizer and the note table.
#pragma once

#include <cstdint>

#include "runtime/interfaces.h"
#include "runtime/object.h"

enum SoundEffect : int32_t {
  SoundExplosion = 0,
  SoundShot = 1,
  SoundBeep = 2,
};

constexpr int32_t kSoundEffectCount = 3;

// Every buffer the game makes: 22050 Hz, 8-bit unsigned, mono, 128 silent.
constexpr uint32_t kSampleRate = 22050;
constexpr uint8_t kSilence = 128;
constexpr uint8_t kSquareHigh = 160;
constexpr uint8_t kSquareLow = 96;
constexpr uint32_t kNoteDivisor = 342396;  // NoteTable entry / divisor = hertz

// The overheat beep, synthesized at start-up.
constexpr uint32_t kBeepLength = 5512;
constexpr uint32_t kBeepNote = 79;

extern const uint32_t NoteTable[128];

// The effect buffers, indexed by SoundEffect; null where one could not be made.
extern SoundBuffer SoundEffectBuffers[kSoundEffectCount];

void PlaySoundEffect(int32_t effect);
void RenderSquareWave(uint8_t* buffer, uint32_t count, uint32_t frequency);
void RenderNote(uint8_t* buffer, uint32_t count, uint32_t note);

Status SoundInit();  // effects and music
void SoundShutdown();
