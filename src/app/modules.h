// The module table and the entry routine.
#pragma once

#include "runtime/object.h"

struct ModuleEntry {
  const char* name;  // shown when the module fails to start
  Status (*init)();
  void (*shutdown)();
};

constexpr int kModuleCount = 16;
extern const ModuleEntry ModuleTable[kModuleCount];

// Calls the inits in table order; stops at and returns the first negative
// status. `failedIndex` (optional) receives the index of the failing entry.
Status StartModules(int* failedIndex = nullptr);
// Calls every shutdown from the last entry to the first.
void StopModules();

// The exit code of a run whose settings or Hall of Fame changes could not
// be saved (the reason is on stderr).
constexpr int kExitNotSaved = 4;

// Starts the modules, runs the attract loop, stops the modules. Returns the
// process exit code: 0; 1 after printing the failing module and its status
// on stderr; kExitNotSaved when the last save of the record failed with
// changes of this run in it.
int EntryRoutine();

// The same over any table and main loop (EntryRoutine passes ModuleTable and
// AttractLoop); tests drive it with tables of their own.
Status StartModules(const ModuleEntry* table, int count, int* failedIndex);
void StopModules(const ModuleEntry* table, int count);
int RunModules(const ModuleEntry* table, int count, void (*mainLoop)());

// The sixteenth module.
Status EmptyModuleInit();
void EmptyModuleShutdown();
