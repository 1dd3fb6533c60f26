/*
 * Turns the text of an event script into a list of ScriptEvent records. ParseScript splits the
 * text into lines, drops comments and blank lines, and reads each line's time with ParseTime. It
 * then finds the command in the kCommands table by its first one or two words, checks the line's
 * word count against that entry, and lets the entry's action fill in the event's op and arguments.
 * The first bad line stops the parse with a message that names that line. ReadScript loads a file
 * first and puts the file's name in place of the message's "script" prefix.
 */
#include "platform/simulated/script.h"

#include <cctype>
#include <sstream>

#include "platform/dialogs.h"
#include "platform/port/files.h"
#include "platform/port/printable.h"

namespace platform::simulated {

namespace {

std::string Upper(std::string s) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strict decimal: optional '-', digits only, within [lo, hi].
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') negative = true, ++i;
  // At most 12 digits are read, so v stays below 10^12 and the loop cannot overflow int64_t; an
  // empty digit run, as in "" or "-", is rejected.
  if (i == s.size() || s.size() - i > 12) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

struct Named {
  const char* name;
  int32_t code;
};
constexpr Named kKeyNames[] = {
    {"SPACE", 32}, {"ESC", 27},   {"RETURN", 13}, {"BACK", 8},   {"TAB", 9},
    {"SHIFT", 16}, {"CONTROL", 17}, {"MENU", 18}, {"LEFT", 37},  {"RIGHT", 39},
    {"UP", 38},    {"DOWN", 40},  {"PRIOR", 33},  {"NEXT", 34},  {"DELETE", 46},
};

}  // namespace

int32_t KeyCodeFromName(const std::string& name) {
  std::string n = Upper(name);
  for (const auto& k : kKeyNames)
    if (n == k.name) return k.code;
  // A single letter or digit is its own character code: "a" is upper-cased to "A" and gives 65,
  // and "7" gives 55.
  if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
  // "F5" gives 111 + 5 = 116; "F0" and "F13" fail the range, and "F05" fails the leading-zero
  // test, since ParseInt alone would read it as 5.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
    int64_t f;
    if (ParseInt(n.substr(1), 1, 12, &f) && n[1] != '0') return static_cast<int32_t>(111 + f);
  }
  int64_t code;
  // Only two or more digits make a raw code, so "5" has already been taken as the digit key above
  // while "65" gives 65; anything left over, such as "F13", ends at -1.
  if (n.size() >= 2 && n[0] != '-' && ParseInt(n, 10, 255, &code)) return static_cast<int32_t>(code);
  return -1;
}

namespace {

using Words = std::vector<std::string>;

// A token of the script as it appears in a message.
std::string Quoted(const std::string& token) { return "'" + Printable(token) + "'"; }

// A bad argument: false, with the reason in *why.
bool Reject(std::string* why, const std::string& reason) {
  *why = reason;
  return false;
}

// Reads a bounded integer into an int32_t field (every range passed here fits in int32_t); the
// error names the range, e.g. "bad number 'x' (0..65535)".
bool Number(const std::string& word, int64_t lo, int64_t hi, int32_t* out, std::string* why) {
  int64_t v;
  if (!ParseInt(word, lo, hi, &v)) {
    return Reject(why, "bad number " + Quoted(word) + " (" + std::to_string(lo) + ".." +
                           std::to_string(hi) + ")");
  }
  *out = static_cast<int32_t>(v);
  return true;
}

// `mouse down|up [left|right|middle]`: the button as its key code.
bool MouseButton(const Words& w, ScriptEvent* ev, std::string* why) {
  // A 3-word line such as "10 mouse down" has no button word and defaults to left.
  const std::string button = w.size() == 4 ? w[3] : "left";
  if (button == "left") {
    ev->a = 1;
  } else if (button == "right") {
    ev->a = 2;
  } else if (button == "middle") {
    ev->a = 4;
  } else {
    return Reject(why, "bad mouse button " + Quoted(button));
  }
  return true;
}

// One script command. `words` counts the whole line (the time and the
// command's own words included); the action reads the arguments into the
// event. Words: 0 the time, 1 the command, 2 on the arguments or the
// command's second word.
struct Command {
  const char* name;  // one word, or two for a command with a sub-command
  // Inclusive bounds on the whole line's word count, checked by ParseScript before the action
  // runs, so an action may index any word below minWords without checking.
  size_t minWords, maxWords;
  const char* usage;
  // Returns false only after setting *why; ParseScript reads *why, not this result.
  bool (*action)(const Words& w, ScriptEvent* ev, std::string* why);
};

// A line matches an entry by its command word alone or by the command and the next word together,
// so "key" is one entry that checks its sub-command in its action, while mouse, joy and dialog
// have one entry per sub-command.
const Command kCommands[] = {
    {"key", 4, 4, "key down|up KEY",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       if (w[2] == "down") {
         ev->op = ScriptOp::KeyDown;
       } else if (w[2] == "up") {
         ev->op = ScriptOp::KeyUp;
       } else {
         return Reject(why, "unknown command " + Quoted("key " + w[2]));
       }
       ev->a = KeyCodeFromName(w[3]);
       // KeyCodeFromName gives -1 for an unknown name, so a negative code means a bad name.
       return ev->a >= 0 || Reject(why, "bad key name " + Quoted(w[3]));
     }},
    {"mouse move", 5, 5, "mouse move X Y",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::MouseMove;
       return Number(w[3], -32768, 32767, &ev->a, why) && Number(w[4], -32768, 32767, &ev->b, why);
     }},
    {"mouse down", 3, 4, "mouse down|up [left|right|middle]",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::MouseDown;
       return MouseButton(w, ev, why);
     }},
    {"mouse up", 3, 4, "mouse down|up [left|right|middle]",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::MouseUp;
       return MouseButton(w, ev, why);
     }},
    {"joy plug", 3, 3, "joy plug|unplug",
     [](const Words&, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::JoyPlug;
       return true;
     }},
    {"joy unplug", 3, 3, "joy plug|unplug",
     [](const Words&, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::JoyUnplug;
       return true;
     }},
    {"joy x", 4, 4, "joy x RAW",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::JoyX;
       return Number(w[3], 0, 65535, &ev->a, why);
     }},
    {"joy button", 5, 5, "joy button N down|up",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       if (!Number(w[3], 0, 31, &ev->a, why)) return false;
       if (w[4] == "down") {
         ev->op = ScriptOp::JoyButtonDown;
       } else if (w[4] == "up") {
         ev->op = ScriptOp::JoyButtonUp;
       } else {
         return Reject(why, "usage: T joy button N down|up");
       }
       return true;
     }},
    {"activate", 2, 2, "activate",
     [](const Words&, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::Activate;
       return true;
     }},
    {"deactivate", 2, 2, "deactivate",
     [](const Words&, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::Deactivate;
       return true;
     }},
    {"close", 2, 2, "close",
     [](const Words&, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::Close;
       return true;
     }},
    {"shot", 3, 3, "shot FILE.png",
     [](const Words& w, ScriptEvent* ev, std::string*) {
       ev->op = ScriptOp::Shot;
       ev->text = w[2];
       return true;
     }},
    {"dialog click", 4, 4, "dialog click ID",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::DialogClick;
       return Number(w[3], 0, 65535, &ev->a, why);
     }},
    {"dialog check", 5, 5, "dialog check ID 0|1",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::DialogCheck;
       return Number(w[3], 0, 65535, &ev->a, why) && Number(w[4], 0, 1, &ev->b, why);
     }},
    {"dialog select", 5, 5, "dialog select ID INDEX",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::DialogSelect;
       return Number(w[3], 0, 65535, &ev->a, why) && Number(w[4], 0, 65535, &ev->b, why);
     }},
    {"dialog answer", 4, 4, "dialog answer yes|no|ok",
     [](const Words& w, ScriptEvent* ev, std::string* why) {
       ev->op = ScriptOp::DialogAnswer;
       if (w[3] == "yes") {
         ev->a = kAnswerYes;
       } else if (w[3] == "no") {
         ev->a = kAnswerNo;
       } else if (w[3] == "ok") {
         ev->a = kAnswerOk;
       } else {
         return Reject(why, "bad answer " + Quoted(w[3]) + " (yes, no or ok)");
       }
       return true;
     }},
};

// The command a line names, or null with the reason in *why.
const Command* FindCommand(const Words& w, std::string* why) {
  const std::string& cmd = w[1];
  // both pairs the command with the next word, or with an empty word on a 2-word line, giving e.g.
  // "mouse ".
  const std::string both = cmd + " " + (w.size() > 2 ? w[2] : "");
  bool isGroup = false;
  for (const Command& c : kCommands) {
    if (cmd == c.name || both == c.name) return &c;
    const std::string name = c.name;
    // Marks that cmd begins some two-word name, so the error shows both words: "mouse wheel"
    // reports 'mouse wheel', while "wheel" alone reports 'wheel'.
    if (name.size() > cmd.size() && name.compare(0, cmd.size() + 1, cmd + " ") == 0) isGroup = true;
  }
  Reject(why, "unknown command " + Quoted(isGroup ? both : cmd));
  return nullptr;
}

// The time word: absolute, or `+T` after the previous line's time.
bool ParseTime(const std::string& ts, int64_t previous, int64_t* out, std::string* why) {
  int64_t t;
  const bool relative = ts[0] == '+';
  // The digits are parsed without the '+'; a '+' followed by nothing or by '-', and an absolute
  // time that starts with '-', are rejected.
  if (!ParseInt(relative ? ts.substr(1) : ts, 0, UINT32_MAX, &t) ||
      (relative ? ts.size() < 2 || ts[1] == '-' : ts[0] == '-'))
    return Reject(why, "bad time " + Quoted(ts));
  // A relative time counts from the previous line's time: after 500, "+250" gives 750.
  if (relative) t += previous;
  // Times may repeat but never go back: after 500, "400" is rejected and "500" is kept.
  if (t < previous)
    return Reject(why, "time " + std::to_string(t) + " is before the previous line's " +
                           std::to_string(previous));
  // Only a relative time can pass the range check above and still exceed the limit here, because
  // it is the sum of two in-range values.
  if (t > UINT32_MAX) return Reject(why, "time " + std::to_string(t) + " is out of range");
  *out = t;
  return true;
}

// A line's words, without its comment.
Words SplitLine(std::string raw) {
  // Everything from the first '#' on is dropped, even in the middle of a word, so "a#b" leaves
  // "a".
  const size_t hash = raw.find('#');
  if (hash != std::string::npos) raw.resize(hash);
  std::istringstream in(raw);
  Words w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int32_t lineNo = 0;
  // Each line's time is checked against previous and then stored back into it, so a relative time
  // counts from the last accepted line; the first line counts from 0.
  int64_t previous = 0;
  while (std::getline(in, raw)) {
    // Skipped lines still count, so an error gives the line's position in the text.
    ++lineNo;
    const Words w = SplitLine(raw);
    if (w.empty()) continue;
    std::string why;
    ScriptEvent ev;
    ev.line = lineNo;
    const Command* command = nullptr;
    if (ParseTime(w[0], previous, &previous, &why)) {
      ev.time = static_cast<uint32_t>(previous);
      if (w.size() < 2) {
        why = "missing command";
      } else if ((command = FindCommand(w, &why))) {
        if (w.size() < command->minWords || w.size() > command->maxWords) {
          why = std::string("usage: T ") + command->usage;
        } else {
          command->action(w, &ev, &why);
        }
      }
    }
    // The first bad line ends the parse, and *events is left untouched.
    if (!why.empty()) {
      *error = "script:" + std::to_string(lineNo) + ": " + why;
      return false;
    }
    out.push_back(std::move(ev));
  }
  *events = std::move(out);
  return true;
}

bool ReadScript(const std::string& path, Script* script, std::string* error) {
  std::string text;
  if (!ReadInputFile(path, kMaxScriptBytes, &text, error)) return false;
  // Read errors pass through unchanged; only parse errors get the file name.
  if (ParseScript(text, &script->events, error)) return true;
  // "script:LINE: message" names the file instead.
  const std::string prefix = "script:";
  // With the path run.txt, "script:7: bad time 'x'" becomes "run.txt:7: bad time 'x'".
  if (error->compare(0, prefix.size(), prefix) == 0)
    *error = Printable(path) + ":" + error->substr(prefix.size());
  return false;
}

}  // namespace platform::simulated
