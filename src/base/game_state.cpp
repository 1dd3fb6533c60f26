#include "base/game_state.h"

int32_t score;
int32_t lives;
int32_t wave;
int32_t startWave;
bool abortGame;
bool shipDestroyed;
bool playInterrupted;
