// The packer's registry of packing kinds and the helpers they share.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "packer.h"

namespace rescomp {

// The map is a function-local static, so Register objects in other files can insert into it during
// static initialisation, whatever order those files are initialised in.
static std::map<std::string, PackFn>& Packers() {
  static std::map<std::string, PackFn> packers;
  return packers;
}

// If two registrations use the same name, the later one replaces the earlier.
Register::Register(const char* packing, PackFn fn) { Packers()[packing] = fn; }

// Returns nullptr for a packing name that no Register object added.
PackFn FindPacker(const std::string& packing) {
  auto it = Packers().find(packing);
  return it == Packers().end() ? nullptr : it->second;
}

// The file is read in binary mode, so CRLF line endings reach SplitLines, which strips the '\r'.
bool ReadFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return true;
}

bool ParseId(const Line& line, uint16_t* id, std::string* error) {
  char* end = nullptr;
  unsigned long v = std::strtoul(line.id.c_str(), &end, 10);
  // The empty check is needed because strtoul on "" returns 0 with end at the terminator, which
  // would otherwise pass.
  if (line.id.empty() || *end != '\0' || v > 0xFFFF) {
    *error = "bad id '" + line.id + "'";
    return false;
  }
  *id = static_cast<uint16_t>(v);
  return true;
}

// The type is copied even when the id turns out to be bad.
bool StartPacked(const Line& line, Packed* p, std::string* error) {
  p->type = line.type;
  return ParseId(line, &p->id, error);
}

bool ReadSource(const Context& context, const Line& line, std::string* text, std::string* error) {
  return ReadFile(context.resourceDir + "/" + line.source, text, error);
}

// Blank lines in the middle are kept, so the line numbers in errors stay right. A trailing newline
// adds no empty last line, and "a\r\nb" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace rescomp
