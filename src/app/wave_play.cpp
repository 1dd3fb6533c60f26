/*
 * Runs play one frame at a time and drives the scenes around it. PlayFrame updates the world,
 * draws it and any caller overlay, presents, traces and checks the replay, then pumps messages,
 * handles play keys and erases the sprites. PlayWave sets up a wave, then alternates stretches of
 * PlayFrames with up to 180 after-play frames. It keeps going until no live actors remain, the
 * lives run out, or the game is aborted or quit. The shared flags playInterrupted, shipDestroyed
 * and abortGame carry the end of a stretch between these steps. PauseGame and HyperspaceIntro run
 * their own loops on the screen.
 */
#include "app/wave_play.h"

#include "app/game.h"
#include "app/replay_check.h"
#include "app/trace.h"
#include "audio/music.h"
#include "base/game_utils.h"
#include "display/screen.h"
#include "display/sprite_wrappers.h"
#include "frontend/text.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/hud.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "gameplay/starfield.h"
#include "gameplay/wave_scripts.h"
#include "input/input.h"
#include "settings/settings.h"

namespace {

// At 180 frames this is the longest a last-enemy or lost-ship wind-down can run before the next
// stretch or the end of the wave.
constexpr int32_t kAfterPlayFrames = 180;
constexpr uint32_t kStringHyperspace = 12;
constexpr uint32_t kStringPaused = 19;
constexpr int32_t kBannerBaseline = 174;
constexpr uint8_t kBannerColour = 64;
constexpr int32_t kPauseBaseline = 233;
constexpr uint8_t kPauseColour = 255;

bool PhaseStopping() { return abortGame || QuitRequested; }

// The presented part of every introduction frame.
void IntroFrameEnd() {
  // Intro frames skip TraceFrame and ReplayCheckFrame, so they are never counted as frames of
  // play.
  ScreenPresent();
  PumpMessages();
  CheckPlayKeys();
}

}  // namespace

void UpdateWorld() {
  UpdateStars();
  UpdateShip();
  UpdateLasers();
  UpdateActors();
  UpdateEnemyShots();
  UpdateExplosions();
  MusicTick();
}

void DrawWorld() {
  BackBufferLock lock;
  // Without a back buffer the whole drawing pass is skipped, but the frame still presents and
  // runs.
  if (!lock.Locked()) return;
  DrawStars();
  DrawEnemyShots();
  DrawActors();
  DrawShip();
  DrawLasers();
  DrawExplosions();
}

void EraseWorld() {
  BackBufferLock lock;
  if (!lock.Locked()) return;
  EraseStars();
  ClearSprites();
}

void PlayFrame(void (*overlay)(void* context), void* context) {
  UpdateWorld();
  DrawWorld();
  if (overlay) overlay(context);
  ScreenPresent();
  TraceFrame();
  ReplayCheckFrame();
  PumpMessages();
  CheckPlayKeys();
  // Erasing comes last, after the keys, so the presented frame keeps its sprites on screen until
  // the next frame redraws.
  EraseWorld();
}

void PlayFrames() {
  do {
    PlayFrame();
  } while (!playInterrupted && !QuitRequested);
}

void PlayWave(int32_t waveNumber) {
  SetUpWave(waveNumber);
  DrawHud();
  // A wave set up with no live actors ends at once, with no play or after-play frames.
  if (LiveActorCount() == 0) return;
  while (LiveActorCount() > 0) {
    if (lives < 1 || abortGame || QuitRequested) return;
    playInterrupted = false;
    shipDestroyed = false;
    PlayFrames();
    // After the last enemy: let explosions and falling shots play out. After
    // a lost ship: the pause before the next one.
    playInterrupted = false;
    for (int32_t i = 0; i < kAfterPlayFrames; ++i) {
      if (abortGame || playInterrupted || QuitRequested) break;
      PlayFrame();
    }
    // Only a lost ship resets the ship, parks the mouse at (312, 480) and rearms the actors before
    // the next stretch.
    if (shipDestroyed) {
      ResetShip();
      MoveMouse(312, 480);
      RearmActors();
    }
  }
}

void CheckPlayKeys() {
  if (SkipChordDown()) {
    ResetActors();
    ResetEnemyShots();
    // Setting the flag ends PlayFrames at its loop test.
    playInterrupted = true;
  }
  if (IsKeyDown(kKeyEscape)) PauseGame();
}

void PauseGame() {
  CaptureMouse(false);
  StopMusic();
  ScreenDim();
  CountedString text[256];
  LoadCountedString(kStringPaused, text);
  PutCountedCentered(text, kPauseBaseline, kPauseColour);
  ScreenPresent();

  // The press that opened the pause must be released before ESC counts again.
  while (IsKeyDown(kKeyEscape) && !QuitRequested) PumpMessages();
  for (;;) {
    if (MouseButtonDown() || JoystickFire() || IsKeyDown(KeyFire) || QuitRequested) break;
    PumpMessages();
    // A second Escape press inside the pause ends the game: zero lives make PlayWave return, and
    // the two flags stop the running loops.
    if (IsKeyDown(kKeyEscape)) {
      lives = 0;
      abortGame = true;
      playInterrupted = true;
      break;
    }
  }

  // The text is erased by drawing it again in colour 0.
  PutCountedCentered(text, kPauseBaseline, 0);
  if (!QuitRequested) {
    DrawHud();
    ScreenPresent();
  }
  StartMusic(SoundtrackIndex);
  CaptureMouse(true);
}

void HyperspaceIntro() {
  ResetStars();
  ScreenClearPlayfield();
  char text[256];
  LoadGameString(kStringHyperspace, text, sizeof text);
  DrawHud();
  DrawGunGauge();
  // Clearing abortGame here keeps an earlier aborted game from cutting this intro short.
  abortGame = false;
  ResetStars();
  SetStarSpeed(0);

  // Jump: the stars speed up by one pixel per frame every ten frames.
  int32_t accelAt = 10;
  bool bannerOn = true;
  int32_t blink = 25;
  for (int32_t i = 0; i < 324 && !PhaseStopping(); ++i) {
    // With accelAt starting at 10, acceleration happens at i = 11, 21 and so on up to 171, which
    // is 17 steps. The remaining frames up to 324 run at full speed.
    if (accelAt < i && accelAt < 180) {
      accelAt += 10;
      AccelerateStars();
    }
    UpdateStars();
    DrawStars();
    if (bannerOn) PutTextCentered(text, kBannerBaseline, kBannerColour);
    // The counter runs from 25 down to -1, so the banner toggles every 27 frames. On the frame it
    // turns off, the banner is drawn and then erased in colour 0.
    if (blink < 0) {
      bannerOn = !bannerOn;
      if (!bannerOn) PutTextCentered(text, kBannerBaseline, 0);
      blink = 25;
    } else {
      --blink;
    }
    IntroFrameEnd();
    EraseStars();
  }

  // Arrival: four ships converge on the centre.
  SetStarSpeed(0);
  // Each ship moves 10 pixels on both axes per frame for 24 frames. Ships are drawn only while
  // inside x 0..624 and y 0..450, so the lower pair first shows at y = 446.
  Point ships[4] = {{79, 0}, {545, 0}, {79, 466}, {545, 466}};
  constexpr Point kSteps[4] = {{10, 10}, {-10, 10}, {10, -10}, {-10, -10}};
  for (int32_t i = 0; i < 24 && !PhaseStopping(); ++i) {
    UpdateStars();
    DrawStars();
    for (int k = 0; k < 4; ++k) {
      ships[k].x += kSteps[k].x;
      ships[k].y += kSteps[k].y;
      if (ships[k].x >= 0 && ships[k].x <= 624 && ships[k].y >= 0 && ships[k].y <= 450)
        DrawShipAt(ships[k].x, ships[k].y);
    }
    IntroFrameEnd();
    ClearSprites();
    EraseStars();
  }

  // Landing: the ship glides down to its place.
  for (int32_t y = 233; y <= 449 && !PhaseStopping(); y += 2) {
    UpdateStars();
    DrawStars();
    DrawShipAt(312, y);
    IntroFrameEnd();
    ClearSprites();
    EraseStars();
  }

  ResetShip();
  // Play resumes at star speed 1 after the intro has stopped the stars.
  SetStarSpeed(1);
}

void CaptureMouse(bool capture) {
  if (capture) {
    const Rect frame{0, 0, kFrameWidth, kFrameHeight};
    gMouse->ConfineCursor(&frame);
    gMouse->ConfineCursor(&frame);
    gMouse->ShowPointer(0);
  } else {
    gMouse->ConfineCursor(nullptr);
    gMouse->ShowPointer(1);
  }
}
