// Feeds arbitrary bytes to the settings loader as if the store had held
// them, then checks that saving gives back what a valid record carried and
// that bytes it could not use would be kept before a save replaced them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/hall_of_fame.h"
#include "gameplay/player_ship.h"
#include "settings/settings.h"
#include "settings/settings_keeping.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t modelBefore = GetShipModel();
  const int32_t modeBefore = GetControlMode();
  const int32_t applied = ApplySettingsBytes(data, size);
  Check(applied == (size == kSettingsRecordSize ? 1 : 0));
  // Bytes the loader could not use are kept before a save replaces them.
  ResetSettingsKeeping();
  Check(DamagedRecordToKeep(std::vector<uint8_t>(data, data + size)) == !applied);

  // Whatever was read, the live settings stay in range.
  Check(GetShipModel() >= 0 && GetShipModel() <= 5);
  Check(GetControlMode() >= 0 && GetControlMode() <= 3);
  Check(SoundtrackIndex == 0 || SoundtrackIndex == 1);
  Check(KeyLeft >= 0 && KeyLeft <= 255 && KeyRight >= 0 && KeyRight <= 255);
  Check(KeyFire >= 0 && KeyFire <= 255);

  SettingsRecord saved;
  BuildSettingsRecord(&saved);
  for (const auto& field : saved.reserved) {
    for (uint8_t b : field) Check(b == 0);
  }
  if (!applied) return 0;

  SettingsRecord in;
  std::memcpy(&in, data, sizeof in);
  Check(std::memcmp(saved.hallOfFame, in.hallOfFame, sizeof in.hallOfFame) == 0);
  Check(saved.keyLeft == in.keyLeft && saved.keyRight == in.keyRight &&
        saved.keyFire == in.keyFire);
  Check(saved.soundtrack == (in.soundtrack <= 1 ? in.soundtrack : 0));
  Check((saved.flags & (kFlagSoundEffects | kFlagMusic)) ==
        (in.flags & (kFlagSoundEffects | kFlagMusic)));
  const int32_t model = in.modelAndControl & 0x0F;
  const int32_t mode = in.modelAndControl >> 4;
  Check((saved.modelAndControl & 0x0F) == (model < 6 ? model : modelBefore));
  Check((saved.modelAndControl >> 4) == (mode <= 3 ? mode : modeBefore));
  return 0;
}
