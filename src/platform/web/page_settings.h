// The port's options as page settings: the page reads them from its address
// (?scale=2&gamepad_deadzone=15) over the ones kept in browser storage, and
// hands them over in Module.ztSettings before the program starts.
#pragma once

namespace platform::web {

struct PageSettings {
  int scale = 0;                  // 0: the largest integer scale that fits
  int effectsVolume = 100;        // 0..100, as in the options file
  int musicVolume = 100;          // 0..100
  int gamepadDeadzone = 10;       // percent of the stick's travel read as centred, 0..90
};

const PageSettings& Settings();

}  // namespace platform::web
