// The event script of the simulated desktop (a headless run, a page under
// test): one command per line, `T COMMAND ARGS` with T the virtual time in
// ms or `+T` after the previous line, `#` to the end of a line is a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::simulated {

enum class ScriptOp : uint8_t {
  KeyDown, KeyUp,
  MouseMove, MouseDown, MouseUp,
  JoyPlug, JoyUnplug, JoyX, JoyButtonDown, JoyButtonUp,
  Activate, Deactivate, Close,
  Shot,
  DialogClick, DialogCheck, DialogSelect, DialogAnswer,
};

struct ScriptEvent {
  uint32_t time = 0;
  int32_t line = 0;
  ScriptOp op = ScriptOp::Close;
  int32_t a = 0, b = 0;  // key code, x/y, joystick value or button, control id and value
  std::string text;      // shot: the file
};

// Key names: SPACE ESC RETURN BACK TAB SHIFT CONTROL MENU LEFT RIGHT UP DOWN
// PRIOR NEXT DELETE, A..Z, 0..9 (the digit keys), F1..F12, in any case; or a
// virtual-key code of two or three digits (10..255). Returns -1 otherwise.
int32_t KeyCodeFromName(const std::string& name);

// On error returns false and sets error to "script:LINE: message".
bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

struct Script {
  std::vector<ScriptEvent> events;
};

constexpr size_t kMaxScriptBytes = size_t{64} << 20;

// Reads and parses the script file at `path`: false with "cannot read
// FILE: why" or "FILE:LINE: message".
bool ReadScript(const std::string& path, Script* script, std::string* error);

}  // namespace platform::simulated
