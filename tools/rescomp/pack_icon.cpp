// Icons from text art: one "icon" block of 32 rows of 32 characters; the
// legend maps characters to RRGGBBAA colours. Stored as 32 x 32 RGBA bytes,
// rows from the top.
#include <cctype>

#include "art.h"
#include "packer.h"

namespace rescomp {
namespace {

constexpr int kIconSize = 32;

// Exactly one icon block is allowed. Each character of a 32-wide row becomes four bytes (red,
// green, blue, alpha), taken from its legend colour.
bool PackIcon(const Context& context, const Line& line, std::vector<Packed>* out,
              std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  ArtFile art;
  if (!ParseArt(text, "icon", kIconSize, &art, error)) {
    *error = line.source + ": " + *error;
    return false;
  }
  if (art.blocks.size() != 1) {
    *error = line.source + ": expected one icon block";
    return false;
  }
  std::map<char, uint32_t> colours;
  // Every legend entry is checked, whether or not the art uses its character.
  for (const auto& [c, value] : art.legend) {
    bool hex = value.size() == 8;
    for (char h : value) hex = hex && std::isxdigit(static_cast<unsigned char>(h));
    if (!hex) {
      *error = line.source + ": legend value of '" + c + "' is not RRGGBBAA";
      return false;
    }
    // Eight validated hex digits fit in 32 bits, so stoul cannot fail here.
    colours[c] = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
  }
  for (const std::string& row : art.blocks[0].rows) {
    if (static_cast<int>(row.size()) != kIconSize) {
      *error = line.source + ": icon rows are 32 wide";
      return false;
    }
    for (char c : row) {
      // A character that is missing from the legend stops the packing rather than being given a
      // default colour.
      auto it = colours.find(c);
      if (it == colours.end()) {
        *error = line.source + ": character '" + c + "' is not in the legend";
        return false;
      }
      // Shifts of 24, 16, 8 and 0 emit the bytes from the most significant end, so "FF000080"
      // packs as FF 00 00 80.
      for (int shift = 24; shift >= 0; shift -= 8) {
        p.bytes.push_back(static_cast<uint8_t>(it->second >> shift));
      }
    }
  }
  out->push_back(std::move(p));
  return true;
}

Register icon("icon", PackIcon);

}  // namespace
}  // namespace rescomp
