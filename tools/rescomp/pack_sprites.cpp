// Sprite banks from text art: "sprite N" blocks of size x size characters,
// numbered from 0 in order; the legend maps characters to colour-table
// indices (0 transparent). SP16 banks are 16 pixels square, SP08 banks 8.
// The bank is stored run-length packed.
#include "art.h"
#include "packer.h"
#include "runtime/resources.h"

namespace rescomp {
namespace {

bool PackSprites(const Context& context, const Line& line, std::vector<Packed>* out,
                 std::string* error) {
  Packed p;
  if (!StartPacked(line, &p, error)) return false;
  int size = line.type == "SP16" ? 16 : line.type == "SP08" ? 8 : 0;
  if (size == 0) {
    *error = "sprite banks are SP16 or SP08, not " + line.type;
    return false;
  }
  std::string text;
  if (!ReadSource(context, line, &text, error)) return false;
  ArtFile art;
  if (!ParseArt(text, "sprite", size, &art, error)) {
    *error = line.source + ": " + *error;
    return false;
  }
  long maxColour = 0;
  if (!SettingNumber(art, "max-colour", 255, &maxColour, error)) return false;
  std::vector<uint8_t> pixels;
  for (size_t s = 0; s < art.blocks.size(); ++s) {
    const ArtBlock& b = art.blocks[s];
    std::string where = line.source + ":" + std::to_string(b.lineNumber) + ": ";
    if (b.header.size() < 2 || b.header[1] != std::to_string(s)) {
      *error = where + "expected sprite " + std::to_string(s);
      return false;
    }
    for (int r = 0; r < size; ++r) {
      if (static_cast<int>(b.rows[r].size()) != size) {
        *error = where + "row " + std::to_string(r) + " is not " + std::to_string(size) + " wide";
        return false;
      }
      for (char c : b.rows[r]) {
        long v = 0;
        if (!LegendNumber(art, c, &v, error)) {
          *error = where + *error;
          return false;
        }
        if (v < 0 || v > maxColour) {
          *error = where + "colour " + std::to_string(v) + " is outside 0.." +
                   std::to_string(maxColour);
          return false;
        }
        pixels.push_back(static_cast<uint8_t>(v));
      }
    }
  }
  p.bytes = EncodeRunLength(pixels.data(), pixels.size());
  out->push_back(std::move(p));
  return true;
}

Register sprites("sprites", PackSprites);

}  // namespace
}  // namespace rescomp
