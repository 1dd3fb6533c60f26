// Reading and writing the replay file's lines.
#include "platform/replay/replay_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/platform.h"
#include "platform/port/printable.h"

namespace platform::replay {

namespace {

// Maps each word that names a kind in the file to its Kind. Parse looks words up here and KindName
// walks the map backwards, so a Kind without an entry can be neither read nor written by name.
const std::map<std::string, Kind>& KindNames() {
  static const std::map<std::string, Kind> names = {
      {"store", Kind::Store},   {"clock", Kind::Clock},     {"keys", Kind::Keys},
      {"async", Kind::Async},   {"msg", Kind::Message},     {"mouse", Kind::Mouse},
      {"joycaps", Kind::JoyCaps}, {"joy", Kind::Joy},       {"command", Kind::Command},
      {"dialog", Kind::Dialog}, {"box", Kind::Box},         {"check", Kind::Check},
      {"end", Kind::End}};
  return names;
}

// Messages other than the mouse's that a recording carries.
bool RecordedMessage(uint32_t code) {
  // Keyboard, activation, close and quit codes. CarriedMessage adds the mouse codes from
  // MouseMessage, and ParseArgs rejects a msg line whose code is not in this list.
  switch (code) {
    case kMsgKeyDown: case kMsgKeyUp: case kMsgSysKeyDown: case kMsgSysKeyUp:
    case kMsgActivate: case kMsgActivateApp: case kMsgClose: case kMsgQuit:
      return true;
    default:
      return false;
  }
}


// Key paths and value names as one token: '%', spaces and control
// characters as %XX.
std::string EscapeToken(const std::string& s) {
  // Each byte that is a space, a control character, '%' or 127 and above becomes '%' and two
  // lowercase hex digits, so "a b" is written "a%20b" and byte 0xE9 becomes "%e9". An empty name
  // is written "%00"; UnescapeToken drops decoded NUL bytes, so it reads back as empty.
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char ch : s) {
    if (ch <= ' ' || ch == '%' || ch >= 127) {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out.empty() ? "%00" : out;
}

// Value of one hex digit in either case, or -1. Escapes and stored bytes are written in lowercase,
// but reading accepts both cases.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Inverse of EscapeToken. It fails when a '%' is not followed by two hex digits, as in "ab%4" or
// "%zz". A decoded NUL is left out, which makes "%00" an empty name. out is cleared first, so on
// failure it holds a partial result.
bool UnescapeToken(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    char ch = static_cast<char>(hi * 16 + lo);
    if (ch != '\0') *out += ch;
    i += 2;
  }
  return true;
}

// Hands out a line's tokens front to back. It keeps a reference to the vector, which must outlive
// it. Word does no bounds check: every caller tests More or Left first.
class LineReader {
 public:
  LineReader(const std::vector<std::string>& tokens) : tokens_(tokens) {}
  bool More() const { return next_ < tokens_.size(); }
  size_t Left() const { return tokens_.size() - next_; }
  const std::string& Word() { return tokens_[next_++]; }

  // Reads the next token as a decimal integer in [min, max]. The first-character test rejects what
  // strtoll would take but the format does not, such as a leading '+', a leading space or a lone
  // "-". *end catches trailing text like "12x", and ERANGE catches values beyond long long. On
  // failure why names the field and quotes the token through Printable. The token is consumed
  // either way.
  bool Int(int64_t min, int64_t max, int64_t* value, std::string* why, const char* what) {
    if (!More()) {
      *why = std::string("missing ") + what;
      return false;
    }
    const std::string& t = Word();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    bool digits = !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) ||
                                 (t[0] == '-' && t.size() > 1));
    if (!digits || *end != '\0' || errno == ERANGE || v < min || v > max) {
      *why = std::string("bad ") + what + " \"" + Printable(t) + "\"";
      return false;
    }
    *value = v;
    return true;
  }

 private:
  const std::vector<std::string>& tokens_;
  size_t next_ = 0;
};

// Cuts at each single space with no trimming: "a  b" gives "a", "" and "b", and the empty token
// then fails LineReader::Int. A trailing space adds no token, and an empty line gives none.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    tokens.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return tokens;
}

// Bounds for LineReader::Int, widened to int64_t so one signature covers the signed 32-bit,
// unsigned 32-bit and 64-bit fields.
constexpr int64_t kMaxI32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinI32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxU32 = std::numeric_limits<uint32_t>::max();
constexpr int64_t kMaxI64 = std::numeric_limits<int64_t>::max();

// The arguments after the kind.
bool ParseArgs(LineReader& in, Line* line, std::string* why) {
  int64_t v = 0;
  switch (line->kind) {
    case Kind::Store: {
      // Exactly three tokens: the escaped key, the escaped value name, then the bytes as hex, or
      // "-" for an empty value, or "none" for a failed read.
      if (in.Left() != 3) {
        *why = "a store line has a key, a value name and the bytes";
        return false;
      }
      if (!UnescapeToken(in.Word(), &line->key) || !UnescapeToken(in.Word(), &line->value)) {
        *why = "bad escape in a store name";
        return false;
      }
      const std::string& hex = in.Word();
      if (hex == "none") {
        line->present = false;
        return true;
      }
      if (hex == "-") return true;  // an empty value
      // Two digits per byte, so "0aff" gives the bytes 0x0a and 0xff; an odd count cannot pair up.
      if (hex.size() % 2 != 0) {
        *why = "the stored bytes have an odd number of hex digits";
        return false;
      }
      for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
          *why = "the stored bytes are not hex digits";
          return false;
        }
        line->data.push_back(static_cast<uint8_t>(hi * 16 + lo));
      }
      return true;
    }
    case Kind::Clock:
    case Kind::End:
      return true;
    case Kind::Keys: {
      // Codes must rise strictly, so a repeated or out-of-order code fails. previous starts at 0,
      // so with the range 1 to 255 the first code always passes the order test. A keys line with
      // no codes means nothing is held.
      int64_t previous = 0;
      while (in.More()) {
        if (!in.Int(1, 255, &v, why, "key code")) return false;
        if (v <= previous) {
          *why = "the key codes are not in rising order";
          return false;
        }
        previous = v;
        line->numbers.push_back(static_cast<int32_t>(v));
      }
      return true;
    }
    case Kind::Async:
      return in.Int(1, 255, &line->a, why, "key code");
    case Kind::Message:
    case Kind::Mouse: {
      // Both kinds start with the window ordinal, the code and wParam. Mouse lines then carry x
      // and y in the signed 16-bit range; other lines carry one lParam in the signed 32-bit range.
      int64_t window, code, wParam;
      if (!in.Int(0, kMaxI32, &window, why, "window") ||
          !in.Int(0, kMaxU32, &code, why, "message code") ||
          !in.Int(0, kMaxU32, &wParam, why, "wParam"))
        return false;
      line->window = static_cast<int32_t>(window);
      line->code = static_cast<uint32_t>(code);
      line->wParam = static_cast<uint64_t>(wParam);
      // A code must match its kind. A mouse code on a msg line fails RecordedMessage, and a key
      // code on a mouse line fails MouseMessage.
      if (line->kind == Kind::Mouse) {
        if (!MouseMessage(line->code)) {
          *why = "message " + std::to_string(code) + " is not a mouse message";
          return false;
        }
        int64_t x, y;
        if (!in.Int(-32768, 32767, &x, why, "x") || !in.Int(-32768, 32767, &y, why, "y"))
          return false;
        line->x = static_cast<int32_t>(x);
        line->y = static_cast<int32_t>(y);
        return true;
      }
      if (!RecordedMessage(line->code)) {
        *why = "message " + std::to_string(code) + " is not one a recording carries";
        return false;
      }
      return in.Int(kMinI32, kMaxI32, &line->lParam, why, "lParam");
    }
    case Kind::JoyCaps:
    case Kind::Joy:
      // A single remaining token must be "none", meaning no joystick. Otherwise joycaps takes two
      // numbers and joy takes three, the third being the buttons.
      if (in.Left() == 1) {
        if (in.Word() != "none") {
          *why = "a joystick line is `none` or its numbers";
          return false;
        }
        line->present = false;
        return true;
      }
      if (!in.Int(0, kMaxU32, &line->a, why, "x") || !in.Int(0, kMaxU32, &line->b, why, "y"))
        return false;
      return line->kind == Kind::JoyCaps || in.Int(0, kMaxU32, &line->c, why, "buttons");
    case Kind::Command:
      return in.Int(kMinI32, kMaxI32, &line->a, why, "control id") &&
             in.Int(-1, kMaxI32, &line->b, why, "control state");
    case Kind::Dialog:
    case Kind::Box:
      return in.Int(kMinI32, kMaxI32, &line->a, why, "result");
    case Kind::Check:
      // The frame of play starts at 1, and at least one state value must follow it.
      if (!in.Int(1, kMaxI64, &line->a, why, "frame of play")) return false;
      if (!in.More()) {
        *why = "a check without the game's state";
        return false;
      }
      while (in.More()) {
        if (!in.Int(kMinI32, kMaxI32, &v, why, "state value")) return false;
        line->numbers.push_back(static_cast<int32_t>(v));
      }
      return true;
  }
  return true;
}

}  // namespace

// Linear search of KindNames by value; a Kind with no entry gives "?".
const char* KindName(Kind kind) {
  for (const auto& [name, k] : KindNames())
    if (k == kind) return name.c_str();
  return "?";
}

bool MouseMessage(uint32_t code) {
  return code == kMsgMouseMove || code == kMsgLButtonDown || code == kMsgLButtonUp;
}

bool CarriedMessage(uint32_t code) { return RecordedMessage(code) || MouseMessage(code); }

std::string HeaderLine() { return std::string(kMagic) + " " + std::to_string(kFormatVersion); }

// Inverse of Parse for one line: the frame, read number, clock and kind word, then the kind's
// arguments in the order ParseArgs reads them. For a store line with key "a b", an empty value
// name and the bytes 0x01 0xff, the arguments are "a%20b %00 01ff".
std::string Format(const Line& line) {
  std::string s = std::to_string(line.frame) + " " + std::to_string(line.read) + " " +
                  std::to_string(line.ms) + " " + KindName(line.kind);
  auto add = [&s](int64_t v) { s += " " + std::to_string(v); };
  switch (line.kind) {
    case Kind::Store: {
      s += " " + EscapeToken(line.key) + " " + EscapeToken(line.value) + " ";
      // The three cases match ParseArgs: "none" clears present, and "-" is present with no bytes.
      if (!line.present) {
        s += "none";
      } else if (line.data.empty()) {
        s += "-";
      } else {
        static const char* hex = "0123456789abcdef";
        for (uint8_t b : line.data) {
          s += hex[b >> 4];
          s += hex[b & 15];
        }
      }
      break;
    }
    case Kind::Clock:
    case Kind::End:
      break;
    case Kind::Keys:
      for (int32_t k : line.numbers) add(k);
      break;
    case Kind::Async:
    case Kind::Dialog:
    case Kind::Box:
      add(line.a);
      break;
    case Kind::Message:
      // wParam goes through int64_t for add. ParseArgs reads it back only up to the unsigned
      // 32-bit maximum.
      add(line.window), add(line.code), add(static_cast<int64_t>(line.wParam)), add(line.lParam);
      break;
    case Kind::Mouse:
      add(line.window), add(line.code), add(static_cast<int64_t>(line.wParam)), add(line.x),
          add(line.y);
      break;
    case Kind::JoyCaps:
    case Kind::Joy:
      if (!line.present) {
        s += " none";
        break;
      }
      add(line.a), add(line.b);
      // Only joy lines carry buttons; joycaps stops after its two numbers.
      if (line.kind == Kind::Joy) add(line.c);
      break;
    case Kind::Command:
      add(line.a), add(line.b);
      break;
    case Kind::Check:
      add(line.a);
      for (int32_t v : line.numbers) add(v);
      break;
  }
  return s;
}

// Builds a local Recording and moves it into out only when every line passes, so out is untouched
// on error. number is the 1-based line in progress and prefixes every error message.
bool Parse(const std::string& text, Recording* out, std::string* error) {
  Recording rec;
  size_t pos = 0;
  int32_t number = 0;
  Line previous;
  bool any = false;
  auto fail = [&](const std::string& why) {
    *error = std::to_string(number) + ": " + why;
    return false;
  };
  while (pos < text.size()) {
    ++number;
    size_t eol = text.find('\n', pos);
    // Every line, the last one included, must end in a newline. The recorder writes each line
    // together with its newline, so text after the last newline is a cut-off line.
    if (eol == std::string::npos) return fail("the line is cut short (the file is truncated)");
    std::string raw = text.substr(pos, eol - pos);
    pos = eol + 1;
    std::vector<std::string> tokens = Split(raw);
    if (number == 1) {
      if (tokens.size() != 2 || tokens[0] != kMagic) return fail("not a zentrova replay file");
      if (tokens[1] != std::to_string(kFormatVersion))
        return fail("replay format version " + Printable(tokens[1]) +
                    " is not supported (this program plays version " +
                    std::to_string(kFormatVersion) + ")");
      continue;
    }
    // This is checked only after the header. A NUL or a carriage return anywhere in a line rejects
    // it, so a file saved with CRLF endings fails here.
    if (raw.find('\0') != std::string::npos || raw.find('\r') != std::string::npos)
      return fail("not a text line");
    // Once an end line has been read, any further line fails.
    if (rec.ended) return fail("a line after the end of the run");
    LineReader in(tokens);
    Line line;
    line.fileLine = number;
    std::string why;
    int64_t ms = 0;
    if (!in.Int(0, kMaxI64, &line.frame, &why, "frame") ||
        !in.Int(0, kMaxI64, &line.read, &why, "read number") ||
        !in.Int(0, kMaxU32, &ms, &why, "clock"))
      return fail(why);
    line.ms = static_cast<uint32_t>(ms);
    if (!in.More()) return fail("missing kind");
    auto kind = KindNames().find(in.Word());
    // tokens[3] is the kind word, which comes after the frame, the read number and the clock.
    if (kind == KindNames().end()) return fail("unknown kind \"" + Printable(tokens[3]) + "\"");
    line.kind = kind->second;
    if (!ParseArgs(in, &line, &why)) return fail(why);
    if (in.More()) return fail("too many fields");
    // Each line is checked against the one before it. The frame and clock may stay level but must
    // not go back, and the read number must rise. An end line may repeat the last read number,
    // because it carries the read count at shutdown. The first line needs read number 1 or more,
    // unless it is an end line.
    if (any) {
      if (line.frame < previous.frame) return fail("the frame goes back");
      if (line.ms < previous.ms) return fail("the clock goes back");
      if (line.kind == Kind::End ? line.read < previous.read : line.read <= previous.read)
        return fail("the read number does not go forward");
    } else if (line.kind != Kind::End && line.read < 1) {
      return fail("the read number does not go forward");
    }
    previous = line;
    any = true;
    if (line.kind == Kind::End) rec.ended = true;
    rec.lines.push_back(std::move(line));
  }
  // With no lines at all, number is still 0, so it is bumped to report "1: empty file". A file
  // holding only the header parses to a Recording with no lines and ended false.
  if (number == 0) {
    ++number;
    return fail("empty file");
  }
  *out = std::move(rec);
  return true;
}

}  // namespace platform::replay
