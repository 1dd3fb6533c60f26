/*
 * Defines the shared game-state globals; ResetGameState sets every number to zero and every flag
 * to false.
 */
#include "base/game_state.h"

int32_t score;
int32_t lives;
int32_t wave;
int32_t startWave;
bool abortGame;
bool shipDestroyed;
bool playInterrupted;

void ResetGameState() {
  score = 0;
  lives = 0;
  wave = 0;
  startWave = 0;
  abortGame = false;
  shipDestroyed = false;
  playInterrupted = false;
}
