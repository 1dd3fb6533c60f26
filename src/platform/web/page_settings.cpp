/*
 * Reads the page's numeric settings from Module.ztSettings, falling back to a default for any that
 * are missing. Each value is clamped to its range, and the reading happens only once.
 */
#include "platform/web/page_settings.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/port/port_options.h"

namespace platform::web {

namespace {

double Setting(const char* name, double fallback) {
  double v = EM_ASM_DOUBLE({
    var s = Module.ztSettings || {};
    var v = Number(s[UTF8ToString($0)]);
    return isFinite(v) ? v : NaN;
  }, name);
  // NaN is the only value not equal to itself, so this comparison tells an unset setting from a
  // set one.
  return v == v ? v : fallback;  // NaN: not set
}

PageSettings Read() {
  PageSettings s;
  // A value like 2.7 is clamped and then truncated to 2.
  s.scale = static_cast<int>(std::clamp(Setting("scale", 0), 0.0, 16.0));
  s.effectsVolume = static_cast<int>(std::clamp(Setting("effects_volume", 100), 0.0, 100.0));
  s.musicVolume = static_cast<int>(std::clamp(Setting("music_volume", 100), 0.0, 100.0));
  s.gamepadDeadzone = static_cast<int>(
      std::clamp(Setting("gamepad_deadzone", PortOptions{}.gamepadDeadzone), 0.0, double{kMaxDeadzone}));
  return s;
}

}  // namespace

const PageSettings& Settings() {
  // Read runs on the first call only, so later changes to Module.ztSettings are not seen.
  static const PageSettings settings = Read();
  return settings;
}

}  // namespace platform::web
