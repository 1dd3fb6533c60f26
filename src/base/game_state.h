// The state of the game in play, which the game's modules share, and its
// reset to the state at program start (the game module's init calls it).
#pragma once

#include <cstdint>

extern int32_t score;          // 0 to 9,999,999
extern int32_t lives;          // ships left, including the one in play
extern int32_t wave;           // 1 to 14 (0 before the first)
extern int32_t startWave;      // 1
extern bool abortGame;         // aborted from the pause
extern bool shipDestroyed;     // the ship is out of play
extern bool playInterrupted;   // the current stretch of play must end

void ResetGameState();
