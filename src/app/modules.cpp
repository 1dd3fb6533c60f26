// The module table and the entry routine.
#include "app/modules.h"

#include <cstdio>

#include "app/attract_loop.h"
#include "app/game.h"
#include "audio/sound_effects.h"
#include "display/screen.h"
#include "display/sprite_wrappers.h"
#include "frontend/hall_of_fame.h"
#include "frontend/main_window.h"
#include "gameplay/actor_pool.h"
#include "gameplay/direction_table.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/laser_shots.h"
#include "gameplay/player_ship.h"
#include "gameplay/starfield.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "settings/settings_keeping.h"

// Always succeeds, so the sixteenth slot never stops start-up.
Status EmptyModuleInit() { return S_OK; }
void EmptyModuleShutdown() {}

// Start-up order is the order of dependence; shutdown runs backwards.
const ModuleEntry ModuleTable[kModuleCount] = {
    {"runtime bootstrap", BootstrapInit, BootstrapShutdown},
    {"main window", MainWindowInit, MainWindowShutdown},
    {"screen", ScreenInit, ScreenShutdown},
    {"Hall of Fame", HallOfFameInit, HallOfFameShutdown},
    {"settings", SettingsInit, SettingsShutdown},
    {"player ship", ShipInit, ShipShutdown},
    {"starfield", StarfieldInit, StarfieldShutdown},
    {"game", GameInit, GameShutdown},
    {"direction table", DirectionTableInit, DirectionTableShutdown},
    {"sprite banks", SpriteBanksInit, SpriteBanksShutdown},
    {"enemy shots", EnemyShotsInit, EnemyShotsShutdown},
    {"explosions", ExplosionsInit, ExplosionsShutdown},
    {"actors", ActorsInit, ActorsShutdown},
    {"laser shots", LasersInit, LasersShutdown},
    {"sound and music", SoundInit, SoundShutdown},
    {"empty", EmptyModuleInit, EmptyModuleShutdown},
};

// Starts as S_OK, so an empty table succeeds; `failedIndex` is written only on failure.
Status StartModules(const ModuleEntry* table, int count, int* failedIndex) {
  Status status = S_OK;
  for (int i = 0; i < count; ++i) {
    status = table[i].init();
    if (Failed(status)) {
      if (failedIndex) *failedIndex = i;
      return status;
    }
  }
  return status;
}

// Runs every entry's shutdown, last first, so each module stops before those it depends on.
void StopModules(const ModuleEntry* table, int count) {
  for (int i = count - 1; i >= 0; --i) table[i].shutdown();
}

// Failed index is zero-based, while the message adds one: a failure at index 2, the screen, prints
// module 3.
int RunModules(const ModuleEntry* table, int count, void (*mainLoop)()) {
  int failed = -1;
  Status status = StartModules(table, count, &failed);
  if (Failed(status)) {
    // Nothing is shut down: the process ends here.
    std::fprintf(stderr, "zentrova: module %d (%s) failed to start: status 0x%08X\n", failed + 1,
                 table[failed].name, static_cast<unsigned>(status));
    return 1;
  }
  // Reached only after every init succeeded, so StopModules never meets a module that did not
  // start.
  mainLoop();
  StopModules(table, count);
  return 0;
}

Status StartModules(int* failedIndex) { return StartModules(ModuleTable, kModuleCount, failedIndex); }

void StopModules() { StopModules(ModuleTable, kModuleCount); }

int EntryRoutine() {
  const int code = RunModules(ModuleTable, kModuleCount, AttractLoop);
  // The unsaved-settings code replaces only a clean exit; a start-up failure still returns 1.
  return code == 0 && SettingsUnsaved() ? kExitNotSaved : code;
}
