// Damaged records kept, failed saves told, and what the store lacks.
#include "settings/settings_keeping.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/port/file_store.h"
#include "platform/port/files.h"
#include "platform/port/printable.h"
#include "settings/settings.h"

namespace {

// DamagedRecordToKeep compares against these bytes, so the same damaged record is never kept
// twice.
std::vector<uint8_t> gKept;  // the damaged record kept last
bool gKeptSome = false;
// NoteSaveFailed prints only when the reason differs from this one, so a repeated failure is told
// once until NoteSaved clears it.
std::string gToldFailure;    // the failure told since the last good save
// Set when changes could not be stored; SettingsUnsaved reports it.
bool gUnsaved = false;

std::string ShownPath(const std::string& keyPath, const std::string& valueName) {
  return platform::PrintablePath(platform::store::ValuePath(keyPath, valueName));
}

}  // namespace

// LoadSettings calls this before each read of the record.
void ResetSettingsKeeping() {
  gKept.clear();
  gKeptSome = false;
  gToldFailure.clear();
  gUnsaved = false;
}

bool DamagedRecordToKeep(const std::vector<uint8_t>& current) {
  // Only a record of the wrong size counts as damaged. One equal to the last kept copy is not kept
  // again, so the next save overwrites it.
  return current.size() != sizeof(SettingsRecord) && !(gKeptSome && current == gKept);
}

bool KeepDamagedRecord(const std::string& keyPath, const std::string& valueName,
                       const std::vector<uint8_t>& bytes) {
  platform::StoreService& store = platform::Os().Store();
  const std::string record = ShownPath(keyPath, valueName);
  // An empty record is only reported. It still counts as kept, without any copy being made.
  if (bytes.empty()) {
    std::fprintf(stderr, "zentrova: the settings record %s was empty; a new one is saved\n",
                 record.c_str());
  } else {
    // Made only where the name is free: an older copy is never replaced.
    const std::string stem = valueName + ".damaged-" + platform::FileTimeStamp(platform::LocalNow());
    auto onlyNew = [&](int32_t status, const std::vector<uint8_t>&, std::vector<uint8_t>* next) {
      // The callback writes only under a name that does not exist yet. The loop treats S_FALSE as
      // meaning the name was taken.
      if (status != platform::kErrNotFound) return false;
      *next = bytes;
      return true;
    };
    std::string kept;
    // Names tried are stem, stem-2, up to stem-99. Any status other than S_OK or S_FALSE ends the
    // search.
    for (int n = 1; n <= 99 && kept.empty(); ++n) {
      const std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n));
      const int32_t status = store.StoreUpdate(keyPath, name, onlyNew);
      if (status == S_OK) {
        kept = name;
      } else if (status != S_FALSE) {
        break;
      }
    }
    if (kept.empty()) {
      const std::string why = store.StoreFailure();
      std::fprintf(stderr,
                   "zentrova: the settings and Hall of Fame were not saved: the damaged record "
                   "%s could not be kept beside it%s%s%s\n",
                   record.c_str(), why.empty() ? "" : " (", why.c_str(), why.empty() ? "" : ")");
      // On false, SaveSettings stops without writing the new record.
      return false;
    }
    std::fprintf(stderr,
                 "zentrova: the settings record %s is damaged (%zu bytes, not %d); it is kept as "
                 "%s and a new one is saved\n",
                 record.c_str(), bytes.size(), kSettingsRecordSize, ShownPath(keyPath, kept).c_str());
  }
  gKept = bytes;
  gKeptSome = true;
  return true;
}

void NoteSaveFailed(const std::string& keyPath, const std::string& valueName, bool lost) {
  if (lost) gUnsaved = true;
  std::string why = platform::Os().Store().StoreFailure();
  // When the store gives no reason, the record's path is told instead.
  if (why.empty()) why = "cannot write " + ShownPath(keyPath, valueName);
  if (why == gToldFailure) return;
  gToldFailure = why;
  std::fprintf(stderr,
               "zentrova: the settings and Hall of Fame were not saved: %s (the record there stays "
               "as it was)\n",
               why.c_str());
}

void NoteChangesNotKept() { gUnsaved = true; }

void NoteSaved() {
  gToldFailure.clear();
  gUnsaved = false;
}

bool SettingsUnsaved() { return gUnsaved; }
