/*
 * Reads text-art sources into an ArtFile and turns legend values and settings into numbers.
 * ParseArt fills settings, legend and blocks in source order, so a block's row count can only come
 * from a setting given above it; LegendNumber and SettingNumber are then called on the finished
 * ArtFile.
 */
#include "art.h"

#include <cstdlib>
#include <sstream>

#include "packer.h"

namespace rescomp {

// strtol with base 0 takes decimal, 0x hexadecimal and leading-zero octal; the text counts only if
// the whole string is consumed, so "12a" fails.
static bool ParseNumber(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return *end == '\0';
}

bool ParseArt(const std::string& text, const std::string& keyword, int rows, ArtFile* art,
              std::string* error, const char* rowsSetting) {
  std::vector<std::string> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::istringstream fields(l);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    // words.empty() is tested first, so l[0] is only read on a non-blank line; a ';' must be the
    // very first character to mark a comment.
    if (words.empty() || l[0] == ';') continue;
    std::string where = "line " + std::to_string(i + 1) + ": ";
    if (words[0] == "legend") {
      if (words.size() < 3 || words[1].size() != 1) {
        *error = where + "expected legend C VALUE";
        return false;
      }
      if (!art->legend.emplace(words[1][0], words[2]).second) {
        *error = where + "character '" + words[1] + "' is already in the legend";
        return false;
      }
    } else if (words[0] == keyword) {
      if (rows <= 0) {
        long n = 0;
        auto it = rowsSetting ? art->settings.find(rowsSetting) : art->settings.end();
        if (it == art->settings.end() || !ParseNumber(it->second, &n) || n < 1 || n > 1024) {
          *error = where + "the row count must be set before the first " + keyword;
          return false;
        }
        // rows is overwritten, so every later block reuses the first block's count even if the
        // setting changes afterwards.
        rows = static_cast<int>(n);
      }
      ArtBlock block;
      block.header = words;
      block.lineNumber = static_cast<int>(i + 1);
      for (int r = 0; r < rows; ++r) {
        if (i + 1 >= lines.size()) {
          *error = where + keyword + " block ends early";
          return false;
        }
        // Rows are taken verbatim, so blank or ';' lines inside a block count as picture rows.
        block.rows.push_back(lines[++i]);
      }
      art->blocks.push_back(std::move(block));
    } else if (words.size() == 2) {
      // Any other two-word line is a setting; a repeated key keeps the last value.
      art->settings[words[0]] = words[1];
    } else {
      *error = where + "expected a setting, a legend line or a " + keyword + " block";
      return false;
    }
  }
  return true;
}

bool LegendNumber(const ArtFile& art, char c, long* value, std::string* error) {
  auto it = art.legend.find(c);
  if (it == art.legend.end()) {
    *error = std::string("character '") + c + "' is not in the legend";
    return false;
  }
  if (!ParseNumber(it->second, value)) {
    *error = std::string("legend value of '") + c + "' is not a number";
    return false;
  }
  return true;
}

bool SettingNumber(const ArtFile& art, const std::string& key, long fallback, long* value,
                   std::string* error) {
  auto it = art.settings.find(key);
  if (it == art.settings.end()) {
    *value = fallback;
    return true;
  }
  if (!ParseNumber(it->second, value)) {
    *error = "setting " + key + " is not a number";
    return false;
  }
  return true;
}

}  // namespace rescomp
