// Text-art sources: pictures drawn one character per pixel.
//
// A source file holds settings ("key value"), legend lines ("legend C VALUE
// [note]") that say what each character stands for, and blocks: a header
// line that starts with the block keyword, then exactly as many picture rows
// as the kind needs. Lines starting with ';' are comments and blank lines are
// skipped outside blocks. ('#' is ink in the font, so it cannot start a
// comment.)
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rescomp {

struct ArtBlock {
  std::vector<std::string> header;  // the header line split at blanks
  std::vector<std::string> rows;
  int lineNumber = 0;  // of the header line
};

struct ArtFile {
  std::map<char, std::string> legend;  // character -> value text
  std::map<std::string, std::string> settings;
  std::vector<ArtBlock> blocks;
};

// Parses text; every block has `rows` rows, or, when rows is 0, as many as
// the setting named rowsSetting (given before the first block) says.
// Errors name the source line.
bool ParseArt(const std::string& text, const std::string& keyword, int rows, ArtFile* art,
              std::string* error, const char* rowsSetting = nullptr);

// A legend value as a number (decimal, or hexadecimal with 0x).
bool LegendNumber(const ArtFile& art, char c, long* value, std::string* error);

// A setting as a number, with a default when it is absent.
bool SettingNumber(const ArtFile& art, const std::string& key, long fallback, long* value,
                   std::string* error);

}  // namespace rescomp
