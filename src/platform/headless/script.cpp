/*
 * Turns script text into a list of ScriptEvent records, one per non-blank line, each holding an
 * absolute time, an op and up to two integer arguments or a text. ParseScript drops any '#'
 * comment, splits the line into whitespace-separated words, reads the time (absolute, or '+'
 * relative to the previous line), then dispatches on the command word and its sub-word. ParseInt
 * checks every number and KeyCodeFromName turns key names into codes. The first bad line stops the
 * parse with "script:LINE: message" and leaves the caller's event list untouched, because `events`
 * is only assigned after every line has parsed.
 */
#include "platform/headless/script.h"

#include <cctype>
#include <sstream>

#include "platform/platform.h"
#include "platform/printable.h"

namespace platform::headless {

namespace {

// Each byte is cast to unsigned char before toupper, so bytes above 127 do not reach it as
// negative values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strict decimal: optional '-', digits only, within [lo, hi].
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') negative = true, ++i;
  // An empty string or a lone "-" is refused. Capping the digits at 12 keeps v below 10^12, so the
  // accumulation cannot overflow int64 before the range check. "-0" passes as 0.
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
// The names are matched after Upper, so "esc", "Esc" and "ESC" all give 27.
constexpr Named kKeyNames[] = {
    {"SPACE", 32}, {"ESC", 27},   {"RETURN", 13}, {"BACK", 8},   {"TAB", 9},
    {"SHIFT", 16}, {"CONTROL", 17}, {"MENU", 18}, {"LEFT", 37},  {"RIGHT", 39},
    {"UP", 38},    {"DOWN", 40},  {"PRIOR", 33},  {"NEXT", 34},  {"DELETE", 46},
};

// A token of the script as it appears in a message.
std::string Quoted(const std::string& token) { return "'" + Printable(token) + "'"; }

}  // namespace

// Tries, in order: a table name; a single letter or digit, whose code is its upper-case character
// ("a" gives 65, "5" gives 53); F1..F12, giving 111 + N ("F5" gives 116, while "F0", "F01" and
// "F13" fail); a decimal code 10..255. Anything else gives -1, which ParseScript reports as a bad
// key name.
int32_t KeyCodeFromName(const std::string& name) {
  std::string n = Upper(name);
  for (const auto& k : kKeyNames)
    if (n == k.name) return k.code;
  if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
    int64_t f;
    if (ParseInt(n.substr(1), 1, 12, &f) && n[1] != '0') return static_cast<int32_t>(111 + f);
  }
  int64_t code;
  // Requiring two characters leaves a single digit to the digit-key case above. The '-' check
  // refuses negatives here, so a number such as "-12" gives -1.
  if (n.size() >= 2 && n[0] != '-' && ParseInt(n, 10, 255, &code)) return static_cast<int32_t>(code);
  return -1;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int32_t lineNo = 0;
  int64_t previous = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // The lambda reads lineNo and error by reference, so every message carries the current line
    // number.
    auto fail = [&](const std::string& message) {
      *error = "script:" + std::to_string(lineNo) + ": " + message;
      return false;
    };
    // A '#' anywhere in the line cuts the rest, even in the middle of a word.
    size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;

    ScriptEvent ev;
    ev.line = lineNo;
    int64_t t;
    const std::string& ts = w[0];
    // ts is never empty, because >> only yields non-empty words, so ts[0] is always readable.
    bool relative = ts[0] == '+';
    // Leading signs are refused separately because ParseInt accepts "-0" as 0. So "-0" fails as an
    // absolute time, and "+-0" fails as a relative one because ts[1] is '-'. A bare "+" also
    // fails, because ts.size() is under 2.
    if (!ParseInt(relative ? ts.substr(1) : ts, 0, UINT32_MAX, &t) ||
        (relative ? ts.size() < 2 || ts[1] == '-' : ts[0] == '-'))
      return fail("bad time " + Quoted(ts));
    // A relative time counts from the previous line's time, which starts at 0. For example, after
    // 1000, "+250" gives 1250.
    if (relative) t += previous;
    // Equal times are allowed, so several events may share one instant, but a line may never go
    // back in time.
    if (t < previous)
      return fail("time " + std::to_string(t) + " is before the previous line's " +
                  std::to_string(previous));
    // Only a relative time can reach this point: after 4294967295, "+1" gives 4294967296.
    if (t > UINT32_MAX) return fail("time " + std::to_string(t) + " is out of range");
    previous = t;
    ev.time = static_cast<uint32_t>(t);
    // A line holding only a time has no command to apply.
    if (w.size() < 2) return fail("missing command");

    const std::string& cmd = w[1];
    // With only a time and a command, sub is empty, so it matches none of the sub-words below.
    const std::string sub = w.size() > 2 ? w[2] : "";
    size_t argc = w.size();
    // n counts every word on the line, including the time and the command. "10 key down A" is 4
    // words.
    auto want = [&](size_t n, const char* usage) {
      if (argc != n) {
        fail(std::string("usage: T ") + usage);
        return false;
      }
      return true;
    };
    auto number = [&](size_t i, int64_t lo, int64_t hi, int32_t* dst) {
      int64_t v;
      if (!ParseInt(w[i], lo, hi, &v)) {
        fail("bad number " + Quoted(w[i]) + " (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
        return false;
      }
      *dst = static_cast<int32_t>(v);
      return true;
    };

    if (cmd == "key") {
      if (!want(4, "key down|up KEY")) return false;
      if (sub == "down") ev.op = ScriptOp::KeyDown;
      else if (sub == "up") ev.op = ScriptOp::KeyUp;
      else return fail("unknown command " + Quoted("key " + sub));
      ev.a = KeyCodeFromName(w[3]);
      if (ev.a < 0) return fail("bad key name " + Quoted(w[3]));
    } else if (cmd == "mouse") {
      if (sub == "move") {
        if (!want(5, "mouse move X Y")) return false;
        ev.op = ScriptOp::MouseMove;
        if (!number(3, -32768, 32767, &ev.a) || !number(4, -32768, 32767, &ev.b)) return false;
      } else if (sub == "down" || sub == "up") {
        ev.op = sub == "down" ? ScriptOp::MouseDown : ScriptOp::MouseUp;
        // Takes 3 or 4 words. The button defaults to left. The codes 1, 2 and 4 are the button
        // keys that MouseButtonEvent takes.
        if (argc > 4) return fail("usage: T mouse down|up [left|right|middle]");
        std::string button = argc == 4 ? w[3] : "left";
        if (button == "left") ev.a = 1;
        else if (button == "right") ev.a = 2;
        else if (button == "middle") ev.a = 4;
        else return fail("bad mouse button " + Quoted(button));
      } else {
        return fail("unknown command " + Quoted("mouse " + sub));
      }
    } else if (cmd == "joy") {
      if (sub == "plug" || sub == "unplug") {
        if (!want(3, "joy plug|unplug")) return false;
        ev.op = sub == "plug" ? ScriptOp::JoyPlug : ScriptOp::JoyUnplug;
      } else if (sub == "x") {
        if (!want(4, "joy x RAW")) return false;
        ev.op = ScriptOp::JoyX;
        if (!number(3, 0, 65535, &ev.a)) return false;
      } else if (sub == "button") {
        if (!want(5, "joy button N down|up")) return false;
        // The button number is checked before the direction word, so "joy button 40 sideways"
        // reports the number.
        if (!number(3, 0, 31, &ev.a)) return false;
        if (w[4] == "down") ev.op = ScriptOp::JoyButtonDown;
        else if (w[4] == "up") ev.op = ScriptOp::JoyButtonUp;
        else return fail("usage: T joy button N down|up");
      } else {
        return fail("unknown command " + Quoted("joy " + sub));
      }
    } else if (cmd == "activate" || cmd == "deactivate" || cmd == "close") {
      // The temporary made by cmd + "" lives until the end of this statement, so its c_str stays
      // valid while want builds the usage message.
      if (!want(2, (cmd + "").c_str())) return false;
      ev.op = cmd == "activate" ? ScriptOp::Activate
              : cmd == "deactivate" ? ScriptOp::Deactivate : ScriptOp::Close;
    } else if (cmd == "shot") {
      if (!want(3, "shot FILE.png")) return false;
      ev.op = ScriptOp::Shot;
      // The file name is one word, so it cannot hold spaces. It is stored as written and not
      // checked here.
      ev.text = w[2];
    } else if (cmd == "dialog") {
      if (sub == "click") {
        if (!want(4, "dialog click ID")) return false;
        ev.op = ScriptOp::DialogClick;
        if (!number(3, 0, 65535, &ev.a)) return false;
      } else if (sub == "check") {
        if (!want(5, "dialog check ID 0|1")) return false;
        ev.op = ScriptOp::DialogCheck;
        if (!number(3, 0, 65535, &ev.a) || !number(4, 0, 1, &ev.b)) return false;
      } else if (sub == "select") {
        if (!want(5, "dialog select ID INDEX")) return false;
        ev.op = ScriptOp::DialogSelect;
        if (!number(3, 0, 65535, &ev.a) || !number(4, 0, 65535, &ev.b)) return false;
      } else if (sub == "answer") {
        if (!want(4, "dialog answer yes|no|ok")) return false;
        ev.op = ScriptOp::DialogAnswer;
        // Each answer word is stored as its kAnswer constant in ev.a, for the message-box answer
        // queue.
        if (w[3] == "yes") ev.a = kAnswerYes;
        else if (w[3] == "no") ev.a = kAnswerNo;
        else if (w[3] == "ok") ev.a = kAnswerOk;
        else return fail("bad answer " + Quoted(w[3]) + " (yes, no or ok)");
      } else {
        return fail("unknown command " + Quoted("dialog " + sub));
      }
    } else {
      return fail("unknown command " + Quoted(cmd));
    }
    out.push_back(std::move(ev));
  }
  *events = std::move(out);
  return true;
}

}  // namespace platform::headless
