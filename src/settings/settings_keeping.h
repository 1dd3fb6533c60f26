// Keeping the player's record when it cannot simply be replaced: a damaged
// record is kept beside it before a save writes over it, a save that fails
// says so, and the run knows whether the player's changes reached the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Forgets what was noted before the record was loaded (LoadSettings).
void ResetSettingsKeeping();

// Whether a save that found `current` in the store (read whole, of the
// wrong size) must first keep it: true until KeepDamagedRecord has kept
// these very bytes.
bool DamagedRecordToKeep(const std::vector<uint8_t>& current);
// Keeps `bytes` beside the record as VALUE.damaged-YYYYMMDD-HHMMSS (-2, -3
// ... when the name is taken), never over another file, with one warning
// naming it; an empty record only gets the warning. False, with one line
// on stderr, when they cannot be kept: the save must then leave the record
// alone.
bool KeepDamagedRecord(const std::string& keyPath, const std::string& valueName,
                       const std::vector<uint8_t>& bytes);

// A save failed. One line on stderr with the store's reason (a reason
// already told is not told again until a save succeeds). `lost`: the store
// now lacks changes this run made.
void NoteSaveFailed(const std::string& keyPath, const std::string& valueName, bool lost);
// Silent: what the store lacks was already told (a record unreadable at
// start, which this run never writes over).
void NoteChangesNotKept();
void NoteSaved();
// Whether the store lacks changes this run made: its last save failed.
bool SettingsUnsaved();
