// One game, from NEW GAME to the Hall of Fame.
#pragma once

#include <cstdint>

#include "base/game_state.h"
#include "runtime/object.h"

Status GameInit();
void GameShutdown();

void RunGame(bool intro);
void GameOver();
