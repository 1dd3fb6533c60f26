// Formation masks: 16 rows of 16 columns, 'X' for a set bit and '.' for a
// clear one. Each row becomes two bytes, leftmost column in the most
// significant bit of the first.
#include "packer.h"

namespace rescomp {
namespace {

bool PackMask(const Context& context, const Line& line, std::vector<Packed>* out,
              std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  std::vector<std::string> rows;
  for (const std::string& l : SplitLines(text)) {
    if (l.empty() || l[0] == ';') continue;
    rows.push_back(l);
  }
  if (rows.size() != 16) {
    *error = line.source + ": a mask has 16 rows, found " + std::to_string(rows.size());
    return false;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != 16 || rows[r].find_first_not_of("X.") != std::string::npos) {
      *error = line.source + ": row " + std::to_string(r) + " is not 16 of 'X' and '.'";
      return false;
    }
    uint8_t bytes[2] = {0, 0};
    for (int c = 0; c < 16; ++c) {
      if (rows[r][c] == 'X') bytes[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
    p.bytes.push_back(bytes[0]);
    p.bytes.push_back(bytes[1]);
  }
  out->push_back(std::move(p));
  return true;
}

Register mask("mask", PackMask);

}  // namespace
}  // namespace rescomp
