// The music player: one looping two-second stream, topped up once per frame
// behind the play position.
#include "audio/music.h"

#include <cstring>

#include "audio/sound_effects.h"
#include "base/game_utils.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

MusicPlayer Music;
NoteCache MusicNotes;

namespace {

// Mixes the selected song's two voices into the mix block and writes n
// samples of it to the stream at offset.
void RenderStream(uint32_t offset, uint32_t n) {
  // The mix block is kStreamLength bytes, so n must not exceed that.
  std::memset(Music.mix, kSilence, n);
  const int32_t count = static_cast<int32_t>(n);
  // Song k's voices are tracks 2k and 2k + 1, both added onto the same block of silence.
  AddTrackSamples(&Music.tracks[Music.current], MusicNotes, Music.mix, count);
  AddTrackSamples(&Music.tracks[Music.current + 1], MusicNotes, Music.mix, count);
  gSoundService->WriteSound(0, Music.stream, offset, Music.mix, n);
}

void SelectSong(int32_t song) {
  Music.current = 2 * song;
  ResetTrack(&Music.tracks[Music.current]);
  ResetTrack(&Music.tracks[Music.current + 1]);
  Music.cursor = 0;
  // One second of the two-second stream is written ahead, and the cursor marks where that ends.
  RenderStream(0, kSampleRate);
  Music.cursor = kSampleRate;
}

void FreeNoteCache() {
  for (NoteCacheEntry& entry : MusicNotes) {
    if (entry.samples) GameFree(entry.samples);
    entry = NoteCacheEntry{};
  }
}

void BuildNoteCache() {
  FreeNoteCache();
  for (int32_t t = 0; t < kTrackCount; ++t) {
    for (int32_t e = 0; e < TrackEventCounts[t]; ++e) {
      const uint8_t note = TrackEvents[t][e].note;
      // Note 0 is a rest. A note used by several tracks gets one shared block.
      if (note == 0 || MusicNotes[note].samples) continue;
      auto* block = static_cast<int8_t*>(GameAlloc(kNoteSampleLength));
      if (!block) continue;  // that note stays silent
      BuildNoteSample(note, block);
      MusicNotes[note] = {block, kNoteSampleLength};
    }
  }
}

}  // namespace

Status MusicSetUp() {
  Music.cursor = 0;
  Music.mix = static_cast<uint8_t*>(GameAlloc(kStreamLength));
  if (!Music.mix) return E_FAIL;
  Music.stream = nullptr;
  gSoundService->CreateSound(nullptr, kStreamLength, &Music.stream);
  for (int32_t t = 0; t < kTrackCount; ++t) SetUpTrack(&Music.tracks[t], t);
  BuildNoteCache();
  SelectSong(0);
  return S_OK;
}

void MusicRelease() {
  if (Music.mix) GameFree(Music.mix);
  Music.mix = nullptr;
  FreeNoteCache();
}

void MusicReleaseStream() {
  gSoundService->ReleaseSound(Music.stream);
  Music.stream = nullptr;
}

void StartMusic(int32_t song) {
  if (!MusicOn || song < 0 || song >= kSongCount || !Music.mix) return;
  SelectSong(song);
  gSoundService->StartSound(0, Music.stream, 1);
}

void StopMusic() {
  if (gSoundService) gSoundService->StopSound(0, Music.stream);
}

void MusicTick() {
  if (!Music.mix) return;
  uint32_t play = 0, write = 0;
  if (Failed(gSoundService->GetSoundPosition(0, Music.stream, &play, &write))) return;
  // A play position outside the stream is ignored for this tick.
  if (play >= kStreamLength) return;
  uint32_t first, total;
  bool wrapped;
  // Everything from the cursor up to the play position has been played and is rewritten. For
  // example, cursor 40000 and play 3000 give 4100 samples to the end plus 3000 from the start,
  // 7100 in total.
  if (play >= Music.cursor) {
    first = play - Music.cursor;
    wrapped = false;
    total = first;
  } else {
    first = kStreamLength - Music.cursor;
    wrapped = true;
    total = first + play;
  }
  // Small gaps wait for a later tick, so a write is never under kRefillThreshold samples.
  if (total <= kRefillThreshold) return;
  RenderStream(Music.cursor, first);
  // The play > 0 test skips an empty write when the play position is exactly at the start.
  if (wrapped && play > 0) RenderStream(0, play);
  Music.cursor = play;
}
