// The bitmap font from text art: settings height, ascent, first and last,
// then one "glyph CODE" block per character code from first to last, '#'
// for ink and '.' for background. A glyph's width is the width of its rows
// and includes its spacing. Stored run-length packed: an 8-byte header, 256
// widths, then the glyph bits, least significant bit first.
#include "art.h"
#include "packer.h"
#include "runtime/resources.h"

namespace rescomp {
namespace {

bool PackFont(const Context& context, const Line& line, std::vector<Packed>* out,
              std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;
  ArtFile art;
  if (!ParseArt(text, "glyph", 0, &art, error, "height")) {
    *error = line.source + ": " + *error;
    return false;
  }
  long height = 0, ascent = 0, first = 0, last = 0;
  if (!SettingNumber(art, "height", 0, &height, error) ||
      !SettingNumber(art, "ascent", 0, &ascent, error) ||
      !SettingNumber(art, "first", 0, &first, error) ||
      !SettingNumber(art, "last", -1, &last, error))
    return false;
  if (height < 1 || height > 255 || ascent < 0 || ascent > height || first < 0 || last > 255 ||
      last < first) {
    *error = line.source + ": bad height, ascent, first or last";
    return false;
  }
  if (static_cast<long>(art.blocks.size()) != last - first + 1) {
    *error = line.source + ": expected " + std::to_string(last - first + 1) + " glyphs";
    return false;
  }
  uint8_t widths[256] = {};
  std::vector<bool> bits;
  for (size_t g = 0; g < art.blocks.size(); ++g) {
    const ArtBlock& b = art.blocks[g];
    long code = first + static_cast<long>(g);
    std::string where = line.source + ":" + std::to_string(b.lineNumber) + ": ";
    if (b.header.size() < 2 || b.header[1] != std::to_string(code)) {
      *error = where + "expected glyph " + std::to_string(code);
      return false;
    }
    size_t width = b.rows[0].size();
    if (width == 0 || width * height >= 256) {
      *error = where + "glyph width out of range";
      return false;
    }
    for (const std::string& row : b.rows) {
      if (row.size() != width || row.find_first_not_of("#.") != std::string::npos) {
        *error = where + "rows must be equally wide and of '#' and '.'";
        return false;
      }
      for (char c : row) bits.push_back(c == '#');
    }
    widths[code] = static_cast<uint8_t>(width);
  }
  std::vector<uint8_t> font = {static_cast<uint8_t>(height), static_cast<uint8_t>(ascent),
                               static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
  uint32_t count = static_cast<uint32_t>(bits.size());
  for (int i = 0; i < 4; ++i) font.push_back(static_cast<uint8_t>(count >> (8 * i)));
  font.insert(font.end(), widths, widths + 256);
  size_t start = font.size();
  font.resize(start + (count + 7) / 8, 0);
  for (uint32_t i = 0; i < count; ++i) {
    if (bits[i]) font[start + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  p.bytes = EncodeRunLength(font.data(), font.size());
  out->push_back(std::move(p));
  return true;
}

Register font("font", PackFont);

}  // namespace
}  // namespace rescomp
