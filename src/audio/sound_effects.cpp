// The three sound effects and the sound module (effects and music).
#include "audio/sound_effects.h"

#include <cstring>

#include "audio/music.h"
#include "base/game_utils.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

SoundBuffer SoundEffectBuffers[kSoundEffectCount] = {};

namespace {

// The samples of one effect in a new GameAlloc block, or null.
uint8_t* EffectSamples(int32_t effect, uint32_t* count) {
  if (effect == SoundBeep) {
    auto* block = static_cast<uint8_t*>(GameAlloc(kBeepLength));
    if (block) RenderNote(block, kBeepLength, kBeepNote);
    *count = kBeepLength;
    return block;
  }
  const uint32_t id = effect == SoundExplosion ? 1001 : 1000;
  uint8_t* loaded = nullptr;
  uint32_t size = 0;
  if (Failed(LoadResourceBytes(kTypeSNDX, id, &loaded, &size))) return nullptr;
  auto* block = static_cast<uint8_t*>(GameAlloc(size));
  if (block) std::memcpy(block, loaded, size);
  FreeResourceBytes(loaded);
  *count = size;
  return block;
}

}  // namespace

void PlaySoundEffect(int32_t effect) {
  if (!SoundEffectsOn || effect < 0 || effect >= kSoundEffectCount || !gSoundService) return;
  gSoundService->StartSound(0, SoundEffectBuffers[effect], 0);
}

Status SoundInit() {
  for (int32_t effect = 0; effect < kSoundEffectCount; ++effect) {
    SoundEffectBuffers[effect] = nullptr;
    uint32_t count = 0;
    uint8_t* samples = EffectSamples(effect, &count);
    if (!samples) continue;  // the effect stays silent
    gSoundService->CreateSound(samples, count, &SoundEffectBuffers[effect]);
    GameFree(samples);  // the sound service keeps its own copy
  }
  return MusicSetUp();
}

void SoundShutdown() {
  MusicRelease();
  for (SoundBuffer& buffer : SoundEffectBuffers) {
    gSoundService->ReleaseSound(buffer);
    buffer = nullptr;
  }
  MusicReleaseStream();
}
