// One game, from NEW GAME to the Hall of Fame, and the game state.
#pragma once

#include <cstdint>

#include "runtime/object.h"

extern int32_t score;          // 0 to 9,999,999
extern int32_t lives;          // ships left, including the one in play
extern int32_t wave;           // 1 to 14 (0 before the first)
extern int32_t startWave;      // 1
extern bool abortGame;         // aborted from the pause
extern bool shipDestroyed;     // the ship is out of play
extern bool playInterrupted;   // the current stretch of play must end

Status GameInit();  // module 8
void GameShutdown();

void RunGame(bool intro);
void GameOver();
