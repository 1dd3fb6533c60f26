/*
 * Draws the top band: four labels, two rule lines under them, and the score, wave and lives
 * numbers taken from the game state. LayoutHud fills hudLayout from the font's text widths, so it
 * must run before DrawHud or any Draw* number call. Each number has its own function so that it
 * can be redrawn alone, as DestroyShip does with the lives.
 */
#include "gameplay/hud.h"

#include "base/game_state.h"
#include "display/screen.h"
#include "frontend/text.h"

HudLayout hudLayout;

namespace {

constexpr char kScoreLabel[] = "SCORE ";
constexpr char kWaveLabel[] = "WAVE ";
constexpr char kLivesLabel[] = "LIVES ";
constexpr char kGunLabel[] = "GUN TEMPERATURE ";

constexpr int32_t kBaseline = 9;
constexpr int32_t kGaugeLeft = 552;
constexpr uint8_t kColourLabel = 67;  // also the upper rule
constexpr uint8_t kColourLowerRule = 68;
constexpr uint8_t kColourNumber = 71;

}  // namespace

void LayoutHud() {
  hudLayout.scoreLabelX = 0;
  // Each number starts where its label's text ends.
  hudLayout.scoreX = TextWidth(kScoreLabel);
  hudLayout.waveLabelX = 120;
  hudLayout.waveX = 120 + TextWidth(kWaveLabel);
  hudLayout.livesLabelX = 230;
  hudLayout.livesX = 230 + TextWidth(kLivesLabel);
  // The gun label is right-aligned so it ends at x 552, where the ship module's gauge and warning
  // start.
  hudLayout.gunLabelX = kGaugeLeft - TextWidth(kGunLabel);
}

void DrawHud() {
  // The band is cleared first so that wider old numbers leave no digits behind.
  ScreenClearHudBand();
  // The rules sit at rows 13 and 14, just under the text baseline of row 9.
  gCanvas->DrawLine(0, 13, kFrameWidth, 13, kColourLabel);
  gCanvas->DrawLine(0, 14, kFrameWidth, 14, kColourLowerRule);
  PutText(kScoreLabel, hudLayout.scoreLabelX, kBaseline, kColourLabel, 0);
  PutText(kWaveLabel, hudLayout.waveLabelX, kBaseline, kColourLabel, 0);
  PutText(kGunLabel, hudLayout.gunLabelX, kBaseline, kColourLabel, 0);
  PutText(kLivesLabel, hudLayout.livesLabelX, kBaseline, kColourLabel, 0);
  DrawScore();
  DrawWave();
  DrawLives();
}

void DrawScore() { PutNumber(score, hudLayout.scoreX, kBaseline, kColourNumber); }

void DrawWave() { PutNumber(wave, hudLayout.waveX, kBaseline, kColourNumber); }

void DrawLives() { PutNumber(lives, hudLayout.livesX, kBaseline, kColourNumber); }
