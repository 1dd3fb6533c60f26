/*
 * Plays one game from the first wave to the Hall of Fame. RunGame resets the per-game state and
 * then loops over waves while lives remain and no quit is asked for. Each pass fills a WaveBanner
 * and hands it, as the context pointer, to WaveBannerOverlay for 180 frames of PlayFrame, then
 * erases the banner and plays the wave. After the loop GameOver shows its text the same way with
 * its own song, unless the game was aborted. GameInit only resets the shared state once, at
 * start-up.
 */
#include "app/game.h"

#include "app/wave_play.h"
#include "audio/music.h"
#include "base/game_utils.h"
#include "display/screen.h"
#include "frontend/hall_of_fame.h"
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

constexpr int32_t kStartLives = 3;
constexpr int32_t kBannerFrames = 180;
constexpr int32_t kGameOverFrames = 300;
constexpr int32_t kBannerBaseline = 174;
constexpr int32_t kBonusBaseline = 184;
constexpr uint8_t kBannerColour = 64;
constexpr uint8_t kGameOverColour = 66;
constexpr int32_t kGameOverSong = 2;

enum : uint32_t {
  kStringGameOver = 6,
  kStringBonusShip = 11,
  kStringPrepareForWave = 13,
};

// The banner texts are filled once per wave, then read by the overlay on every banner frame;
// `bonus` decides whether the second line is drawn.
struct WaveBanner {
  char waveText[256];
  char bonusText[256];
  bool bonus;
};

// Colour 0 is used after the banner frames to draw the same texts again and so wipe them.
void DrawWaveBanner(const WaveBanner& b, uint8_t colour) {
  PutTextCentered(b.waveText, kBannerBaseline, colour);
  if (b.bonus) PutTextCentered(b.bonusText, kBonusBaseline, colour);
}

void WaveBannerOverlay(void* context) {
  DrawWaveBanner(*static_cast<const WaveBanner*>(context), kBannerColour);
}

void GameOverOverlay(void* context) {
  PutTextCentered(static_cast<const char*>(context), kBannerBaseline, kGameOverColour);
}

// Either flag ends the banner and game-over frame loops early.
bool GameStopping() { return abortGame || QuitRequested; }

}  // namespace

Status GameInit() {
  ResetGameState();
  hudLayout = HudLayout{};
  startWave = 1;
  return S_OK;
}

void GameShutdown() {}

void RunGame(bool intro) {
  ScreenClearAll();
  CaptureMouse(true);
  JoystickDetect();
  MoveMouse(312, 480);
  score = 0;
  abortGame = false;
  // One below the start, because the loop raises it before each wave: with startWave 1 the first
  // banner reads wave 1, and no bonus is given since wave is 0.
  wave = startWave - 1;
  shipDestroyed = false;
  lives = kStartLives;
  LayoutHud();
  ResetShip();
  ResetExplosions();
  ResetLasers();
  ResetEnemyShots();
  ResetStars();
  DrawHud();
  if (intro) HyperspaceIntro();
  StartMusic(SoundtrackIndex);

  while (lives > 0 && !QuitRequested) {
    ResetActors();
    WaveBanner banner{};
    // Checked on the wave just finished, before the increment: after wave 5, a ship is added and
    // the banner for wave 6 carries the bonus line.
    banner.bonus = wave > 0 && wave % 5 == 0;
    if (banner.bonus) ++lives;
    if (++wave > kWaveCount) wave = 1;

    char number[16];
    LoadGameString(kStringPrepareForWave, banner.waveText, sizeof banner.waveText);
    NumberToText(wave, number);
    AppendText(banner.waveText, number);
    LoadGameString(kStringBonusShip, banner.bonusText, sizeof banner.bonusText);

    for (int32_t i = 0; i < kBannerFrames && !GameStopping(); ++i)
      PlayFrame(WaveBannerOverlay, &banner);
    DrawWaveBanner(banner, 0);

    PlayWave(wave);
  }

  StopMusic();
  // An aborted game skips the game-over screen; the second StopMusic stops the game-over song.
  if (!abortGame) GameOver();
  StopMusic();
  CaptureMouse(false);
  // An aborted game is offered to the Hall of Fame too; a closing program is not.
  if (!QuitRequested) SubmitScore(score);
}

void GameOver() {
  char text[256];
  LoadGameString(kStringGameOver, text, sizeof text);
  StartMusic(kGameOverSong);
  for (int32_t i = 0; i < kGameOverFrames && !GameStopping(); ++i) PlayFrame(GameOverOverlay, text);
}
