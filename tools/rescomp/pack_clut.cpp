// The colour table: hexadecimal RRGGBB words, three bytes each (red, green,
// blue). ';' starts a comment.
#include <cctype>
#include <sstream>

#include "packer.h"

namespace rescomp {
namespace {

// Each whitespace-separated word before a ';' must be exactly six hex digits and adds three bytes,
// so "FF8000" packs as 0xFF, 0x80, 0x00; blank and comment-only lines add nothing.
bool PackClut(const Context& context, const Line& line, std::vector<Packed>* out,
              std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  // n counts every line, blank and comment lines included, so the error message names the real
  // line of the source file.
  int n = 0;
  for (const std::string& l : SplitLines(text)) {
    ++n;
    std::istringstream words(l.substr(0, l.find(';')));
    for (std::string w; words >> w;) {
      bool hex = w.size() == 6;
      for (char c : w) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
      if (!hex) {
        *error = line.source + ":" + std::to_string(n) + ": '" + w + "' is not RRGGBB";
        return false;
      }
      // The word was already checked as six hex digits, so stoul cannot fail here and the value is
      // at most 0xFFFFFF.
      unsigned long v = std::stoul(w, nullptr, 16);
      p.bytes.push_back(static_cast<uint8_t>(v >> 16));
      p.bytes.push_back(static_cast<uint8_t>(v >> 8));
      p.bytes.push_back(static_cast<uint8_t>(v));
    }
  }
  out->push_back(std::move(p));
  return true;
}

Register clut("clut", PackClut);

}  // namespace
}  // namespace rescomp
