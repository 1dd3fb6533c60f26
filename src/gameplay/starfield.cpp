/*
 * Keeps kStarCount stars in a heap array that StarfieldInit allocates and seeds, UpdateStars
 * scrolls down by starSpeed and blinks, and DrawStars and EraseStars plot. Init must come first:
 * the reset, update and plot functions index Starfield without checking it.
 */
#include "gameplay/starfield.h"

#include "base/game_utils.h"
#include "display/screen.h"

Star* Starfield;
int32_t starSpeed;

namespace {

constexpr int32_t kStarBottom = 464;

int32_t RandomMagnitude() { return IntAbs(static_cast<int16_t>(Random16())); }

void PlotStars(bool erase) {
  for (int i = 0; i < kStarCount; ++i) {
    const Star& s = Starfield[i];
    // Only bit 0 of visible counts. Erasing writes colour 0 where visible stars are now, so
    // EraseStars has to run before UpdateStars moves or toggles them.
    if (s.visible & 1) gCanvas->PutPixel(s.x, s.y + kHudRows, erase ? 0 : s.colour);
  }
}

}  // namespace

Status StarfieldInit() {
  Starfield = static_cast<Star*>(GameAlloc(sizeof(Star) * kStarCount));
  if (!Starfield) return E_OUTOFMEMORY;
  // The stars are the random numbers' first user: every run draws them
  // from the same sequence.
  ResetRandom16();
  ResetStars();
  return S_OK;
}

void StarfieldShutdown() {
  if (Starfield) GameFree(Starfield);
  Starfield = nullptr;
}

void ResetStars() {
  for (int i = 0; i < kStarCount; ++i) {
    Star& s = Starfield[i];
    s.x = RandomMagnitude() % 640;
    s.y = RandomMagnitude() % 466;
    s.colour = static_cast<uint8_t>(Random16() & 15);
    s.visible = 0;
    s.twinkleDelay = 0;
    // 40 plus up to 100, as in the header; a magnitude of 16350 gives 50 + 40 = 90.
    s.twinklePeriod = static_cast<int16_t>(RandomMagnitude() / 327 + 40);
  }
  starSpeed = 1;
}

void SetStarSpeed(int32_t speed) { starSpeed = speed; }

void AccelerateStars() { ++starSpeed; }

void UpdateStars() {
  for (int i = 0; i < kStarCount; ++i) {
    Star& s = Starfield[i];
    // twinkleDelay starts at 0, so the first update shows every star. After that, a star toggles
    // once every twinklePeriod + 1 updates.
    if (--s.twinkleDelay < 0) {
      s.visible ^= 1;
      s.twinkleDelay = s.twinklePeriod;
    }
    s.y += starSpeed;
    // A star that reaches the bottom comes back at rows 1..16 with a new colour from the full
    // byte, keeping its x.
    if (s.y >= kStarBottom) {
      s.y = (Random16() & 15) + 1;
      s.colour = static_cast<uint8_t>(Random16() & 0xFF);
    }
  }
}

void DrawStars() { PlotStars(false); }

void EraseStars() { PlotStars(true); }
