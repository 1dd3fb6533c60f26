// The simple packing kinds: raw files, text with CRLF line ends, and the
// string table.
#include "packer.h"

namespace rescomp {
namespace {

bool PackRaw(const Context& context, const Line& line, std::vector<Packed>* out,
             std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  p.bytes.assign(text.begin(), text.end());
  out->push_back(std::move(p));
  return true;
}

// Plain ASCII; every line end becomes CR LF whatever the source file uses.
bool PackCrlf(const Context& context, const Line& line, std::vector<Packed>* out,
              std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') continue;
    if (c == '\n') {
      p.bytes.push_back('\r');
      p.bytes.push_back('\n');
    } else if (c >= 128) {
      *error = "non-ASCII byte in " + line.source;
      return false;
    } else {
      p.bytes.push_back(c);
    }
  }
  out->push_back(std::move(p));
  return true;
}

// One string per line: ID "TEXT". Inside the quotes, \" and \\ escape.
// Each string becomes a STRING resource with that id, without terminator.
bool PackStrings(const Context& context, const Line& line, std::vector<Packed>* out,
                 std::string* error) {
  std::string text;
  if (!ReadSource(context, line, &text, error)) return false;
  int n = 0;
  for (const std::string& l : SplitLines(text)) {
    ++n;
    size_t i = l.find_first_not_of(" \t");
    if (i == std::string::npos || l[i] == '#') continue;
    size_t q = l.find('"', i);
    if (q == std::string::npos) {
      *error = line.source + ":" + std::to_string(n) + ": expected ID \"TEXT\"";
      return false;
    }
    Line idLine = line;
    idLine.id = l.substr(i, l.find_first_of(" \t", i) - i);
    Packed p;
    if (!StartPacked(idLine, &p, error)) {
      *error = line.source + ":" + std::to_string(n) + ": " + *error;
      return false;
    }
    bool closed = false;
    for (size_t k = q + 1; k < l.size(); ++k) {
      if (l[k] == '\\' && k + 1 < l.size()) {
        p.bytes.push_back(static_cast<uint8_t>(l[++k]));
      } else if (l[k] == '"') {
        closed = true;
        break;
      } else {
        p.bytes.push_back(static_cast<uint8_t>(l[k]));
      }
    }
    if (!closed) {
      *error = line.source + ":" + std::to_string(n) + ": unterminated string";
      return false;
    }
    out->push_back(std::move(p));
  }
  return true;
}

Register raw("raw", PackRaw);
Register crlf("crlf", PackCrlf);
Register strings("strings", PackStrings);

}  // namespace
}  // namespace rescomp
