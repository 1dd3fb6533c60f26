// The replay file: plain text, one line per thing the game read that a run
// cannot work out again by itself. CONTRIBUTING.md documents the format.
//
//   zentrova-replay 1
//   FRAME READ MS KIND ARGS...
//
// FRAME is the vertical blanks waited so far (for people: a window's
// repaints add some, so another backend may count differently), READ the
// number of the read (every input read of the run counts; only those that
// changed something get a line), MS the backend's clock when it was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::replay {

constexpr int kFormatVersion = 1;
constexpr const char* kMagic = "zentrova-replay";

enum class Kind : uint8_t {
  Store,    // a per-user store read: key, value name, bytes (or none)
  Clock,    // the clock read MS
  Keys,     // the keyboard snapshot: the codes held down
  Async,    // the live state of one key was down
  Message,  // a queued message other than the mouse's
  Mouse,    // a mouse message, in frame coordinates
  JoyCaps,  // joystick capabilities (or none)
  Joy,      // joystick position (or none)
  Command,  // a dialog control's command, with the control's state after it
  Dialog,   // a modal dialog ended with a result
  Box,      // a message box's answer
  Check,    // the game's state at a frame of play
  End,      // the run ended normally here
};

struct Line {
  int64_t frame = 0;
  int64_t read = 0;
  uint32_t ms = 0;
  Kind kind = Kind::End;
  // Store: key and value name, data; present false when the read failed.
  std::string key, value;
  std::vector<uint8_t> data;
  bool present = true;
  // Keys: codes held down; Check: the state's numbers.
  std::vector<int32_t> numbers;
  // Message and Mouse: window ordinal, code, wParam, lParam (Mouse: x, y).
  int32_t window = 0;
  uint32_t code = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  int32_t x = 0, y = 0;
  // Async: the key; JoyCaps: min, max; Joy: x, y, buttons; Command: id,
  // state; Dialog: result; Box: answer; Check: the frame of play.
  int64_t a = 0, b = 0, c = 0;
  int32_t fileLine = 0;  // where it was read from
};

struct Recording {
  std::vector<Line> lines;
  bool ended = false;  // the last line is `end`: the run finished normally
};

// Parses a whole file. On error returns false and sets `error` to
// "LINE: message" (1-based) without touching `out`.
bool Parse(const std::string& text, Recording* out, std::string* error);

std::string HeaderLine();
const char* KindName(Kind kind);
// The queued messages a recording carries (the player's and the desktop's
// doing, not what the program's own calls cause), and the mouse's among them.
bool CarriedMessage(uint32_t code);
bool MouseMessage(uint32_t code);
// One line of the file, without its newline.
std::string Format(const Line& line);

}  // namespace platform::replay
