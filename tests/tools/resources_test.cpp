// Checks of the packed game resources: the formats and sizes the loaders
// rely on, and the contents other code depends on (colours, widths, masks,
// the instructions' text and layout).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/resources.h"

namespace {

// Searches the built-in table by type name and id. A miss adds a non-fatal failure and returns an
// empty vector, so the caller's size assertion then fails.
std::vector<uint8_t> Raw(const char* type, uint16_t id) {
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    if (std::strcmp(e.type, type) == 0 && e.id == id) return {e.data, e.data + e.size};
  }
  ADD_FAILURE() << "no resource " << type << " " << id;
  return {};
}

// DecodeRunLength runs twice: first with a null output, to learn the decoded size in n, then to
// fill a buffer of that size.
std::vector<uint8_t> Unpacked(const char* type, uint16_t id) {
  std::vector<uint8_t> raw = Raw(type, id);
  size_t n = 0;
  DecodeRunLength(raw.data(), raw.size(), nullptr, &n);
  std::vector<uint8_t> out(n);
  DecodeRunLength(raw.data(), raw.size(), out.data(), &n);
  return out;
}

TEST(Palette, HoldsTheNinetySixColours) {
  const char* expected =
      "000000 FFFFCC FFFF00 FFCC00 FF99FF FF9900 FF66FF FF6600 "
      "FF3300 FF00CC FF0000 CCFFFF CC99FF CC33CC CC00FF CC00CC "
      "CC0000 99FFFF 9999FF 9966FF 9933FF 9900FF 990066 6666FF "
      "6633FF 660099 660066 0099FF 0066FF 006600 0033FF 0000FF "
      "000066 EE0000 DD0000 880000 770000 00EE00 00BB00 00AA00 "
      "008800 007700 005500 004400 0000DD 000088 EEEEEE DDDDDD "
      "BBBBBB AAAAAA 888888 777777 555555 222222 111111 FFFF00 "
      "FF6600 FF0000 CC00FF 660066 33FFFF 0000EE 00EE00 007700 "
      "000077 AAAAAA 555555 FF00FF F801FC F102F8 EA03F4 E304F0 "
      "DB05EC D406E8 CD07E5 C608E1 BE09DD B70AD9 B00BD5 A90CD1 "
      "A10DCD 9A0ECA 930FC6 8C10C2 8411BE 7D12BA 7613B6 FF0000 "
      "E50000 CB0000 B10000 970000 7D0000 630000 490000 FFFFFF";
  std::vector<uint8_t> clut = Raw("CLUT", 1000);
  // Ninety-six colours of three bytes each, red, green and blue, with nothing else in the
  // resource.
  ASSERT_EQ(clut.size(), 288u);
  for (size_t c = 0; c < 96; ++c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", clut[c * 3], clut[c * 3 + 1], clut[c * 3 + 2]);
    // Each expected entry is six hex digits plus a space, so colour c starts at offset 7 * c.
    EXPECT_EQ(std::string(hex), std::string(expected + c * 7, 6)) << "colour " << c;
  }
}

TEST(FormationMasks, HaveTheirEnemyCountsAndShapes) {
  struct Case {
    uint16_t id;
    int bits;
    int row;
    const char* pattern;
  };
  const Case cases[] = {
      {128, 46, 3, ".X..X..X..X....."},
      {128, 46, 6, "X.X......X.X...."},
      {129, 36, 0, "XXXXXXXXXXXXXXXX"},
      {129, 36, 4, "....X..XX..X...."},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> mask = Raw("SHPE", c.id);
    // A mask is 16 rows of 16 bits, two bytes a row, with the most significant bit leftmost; bits
    // counts the set bits across all 32 bytes.
    ASSERT_EQ(mask.size(), 32u);
    int bits = 0;
    for (uint8_t b : mask)
      for (int k = 0; k < 8; ++k) bits += (b >> k) & 1;
    EXPECT_EQ(bits, c.bits) << c.id;
    std::string row;
    for (int col = 0; col < 16; ++col)
      row += (mask[2 * c.row + col / 8] >> (7 - col % 8)) & 1 ? 'X' : '.';
    EXPECT_EQ(row, c.pattern) << "SHPE " << c.id << " row " << c.row;
  }
  // Rows below the shapes are empty.
  std::vector<uint8_t> funnel = Raw("SHPE", 129);
  // Bytes 16 onward are rows 8 to 15.
  for (size_t i = 16; i < funnel.size(); ++i) EXPECT_EQ(funnel[i], 0) << i;
}

TEST(SpriteBanks, HaveTheirSizesAndColourRanges) {
  struct Case {
    const char* type;
    size_t size;
    int sprites;
    int maxColour;
  };
  for (const Case& c : {Case{"SP16", 16, 55, 55}, Case{"SP08", 8, 5, 32}}) {
    std::vector<uint8_t> bank = Unpacked(c.type, 1000);
    // A decoded bank holds size * size bytes per sprite, one palette index per pixel, so SP16 is
    // 16 * 16 * 55 = 14080 bytes.
    ASSERT_EQ(bank.size(), c.size * c.size * c.sprites) << c.type;
    for (int s = 0; s < c.sprites; ++s) {
      int ink = 0;
      for (size_t i = 0; i < c.size * c.size; ++i) {
        uint8_t v = bank[s * c.size * c.size + i];
        EXPECT_LE(v, c.maxColour) << c.type << " sprite " << s;
        // Index 0 counts as no ink, so every sprite must use at least one nonzero index.
        ink += v != 0;
      }
      EXPECT_GT(ink, 0) << c.type << " sprite " << s << " is empty";
    }
  }
}

TEST(SpriteBanks, AnimationFramesAndShipModelsDiffer) {
  std::vector<uint8_t> bank = Unpacked("SP16", 1000);
  ASSERT_EQ(bank.size(), 14080u);
  // Sprite i is the 256 bytes starting at i * 256.
  auto sprite = [&](int i) {
    return std::vector<uint8_t>(bank.begin() + i * 256, bank.begin() + (i + 1) * 256);
  };
  // Each enemy kind's frames, the ship models, the explosion steps.
  const std::vector<std::vector<int>> groups = {
      {0, 1, 2},    {3, 4, 5},    {6, 7, 8},          {9, 10, 11},  {12, 13, 14},
      {15, 16, 17}, {18, 19, 20}, {21, 22, 23},       {24, 25, 26, 27, 28},
      {29, 30, 31}, {32, 33, 34}, {35, 36, 37},       {38, 39, 40},
      {41, 42, 43, 44, 45, 46},   {47, 48, 49, 50},   {51, 52, 53, 54}};
  // Every pair within a group is compared, so no two frames of one group may be identical.
  for (const auto& group : groups)
    for (size_t a = 0; a < group.size(); ++a)
      for (size_t b = a + 1; b < group.size(); ++b)
        EXPECT_NE(sprite(group[a]), sprite(group[b])) << group[a] << " and " << group[b];
}

// The font as the display reads it.
struct Font {
  // Byte 0 is the rows per glyph and byte 2 the first code; bytes 4 to 7 hold the bit count, the
  // 256 width bytes start at 8 and the glyph bits at 264.
  std::vector<uint8_t> bytes;
  int Width(int code) const { return bytes[8 + code]; }
  uint32_t BitCount() const {
    return bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (uint32_t(bytes[7]) << 24);
  }
  // Ink of glyph code at (column, row).
  bool Ink(int code, int column, int row) const {
    uint32_t bit = 0;
    // Glyphs are packed one after another from the first code, each taking width times rows bits,
    // row by row, least significant bit first; code 34 therefore starts after space and '!', at 4
    // * 12 + 4 * 12 = 96.
    for (int c = bytes[2]; c < code; ++c) bit += Width(c) * bytes[0];
    bit += row * Width(code) + column;
    return (bytes[264 + bit / 8] >> (bit % 8)) & 1;
  }
};

TEST(Font, HasTheMetricsAndWidths) {
  Font font{Unpacked("BFNT", 1000)};
  ASSERT_EQ(font.bytes.size(), 1116u);
  EXPECT_EQ(font.bytes[0], 12);
  EXPECT_EQ(font.bytes[1], 9);
  EXPECT_EQ(font.bytes[2], 32);
  EXPECT_EQ(font.bytes[3], 127);
  // 6816 bits are 852 bytes, which with the 264-byte header make the 1116 bytes asserted above.
  EXPECT_EQ(font.BitCount(), 6816u);
  std::map<int, int> widths;
  // Every code from 32 to 127 defaults to width 6, the list below overrides groups of them, and
  // any code outside that range must have width 0.
  for (int c = 32; c < 128; ++c) widths[c] = 6;
  for (const auto& [chars, w] : std::vector<std::pair<std::string, int>>{
           {"'.Ii", 3}, {" !,;l", 4}, {"()-fjt", 5}, {"?GTY", 7}, {"@~", 8}, {"MWmw", 9}})
    for (char c : chars) widths[static_cast<unsigned char>(c)] = w;
  uint32_t bits = 0;
  for (int c = 0; c < 256; ++c) {
    int expected = widths.count(c) ? widths[c] : 0;
    EXPECT_EQ(font.Width(c), expected) << "code " << c;
    // Summing width * 12 over all 256 codes must give the header's bit count, so no glyph bits go
    // unaccounted for.
    bits += font.Width(c) * 12;
  }
  EXPECT_EQ(bits, font.BitCount());
}

TEST(Font, GlyphsKeepTheirSpacingAndBaseline) {
  Font font{Unpacked("BFNT", 1000)};
  ASSERT_EQ(font.bytes.size(), 1116u);
  auto inkRows = [&](int code, int from, int to) {
    int n = 0;
    for (int r = from; r <= to; ++r)
      for (int k = 0; k < font.Width(code); ++k) n += font.Ink(code, k, r);
    return n;
  };
  for (int c = 33; c < 127; ++c) {
    // The rightmost column of every glyph is blank, giving the gap between letters.
    EXPECT_GT(inkRows(c, 0, 11), 0) << "glyph " << c << " has no ink";
    for (int r = 0; r < 12; ++r)
      EXPECT_FALSE(font.Ink(c, font.Width(c) - 1, r)) << "glyph " << c << " fills its spacing";
  }
  EXPECT_EQ(inkRows(' ', 0, 11), 0);
  // Capitals and digits stand on the baseline; these small letters reach below it.
  for (char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789acemnorsuvwxz"))
    EXPECT_EQ(inkRows(c, 9, 11), 0) << c;
  // Rows 9 to 11 lie below the baseline, so these descenders must ink them.
  for (char c : std::string("gjpqy")) EXPECT_GT(inkRows(c, 9, 11), 0) << c;
  // The letter A draws in rows 2 to 8 of its cell.
  EXPECT_EQ(inkRows('A', 0, 1), 0);
  EXPECT_GT(inkRows('A', 2, 2), 0);
  // The solid cursor below fills every column but the blank spacing one, in all 12 rows.
  EXPECT_GT(inkRows('A', 8, 8), 0);
  // The name-entry cursor is a solid block.
  EXPECT_EQ(inkRows(127, 0, 11), (font.Width(127) - 1) * 12);
}

// Splits only on CR LF pairs; a lone CR or LF stays inside the line, and nothing is added for an
// empty tail after the last pair.
std::vector<std::string> CrlfLines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(cur);
      cur.clear();
      ++i;
    } else {
      cur += static_cast<char>(text[i]);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

TEST(Instructions, OpenWithTheGameTextInCrlfLines) {
  // Every LF must follow a CR, and every CR must come before an LF.
  std::vector<uint8_t> text = Raw("TEXT", 1002);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare carriage return at " << i;
    }
  }
  std::vector<std::string> lines = CrlfLines(text);
  // Lines keep their | sequences as stored; LastBaseline skips each | together with the character
  // after it.
  const std::vector<std::string> expected = {
      "|3INSTRUCTIONS|7",
      "",
      "- Use the mouse, keyboard or joystick to control the ship.",
      "- Dodge bullets that are fired at you or shoot back at them.",
      "- Each wave has its own strategy.",
      "- On your ship, your cheap laser gun heats up as you fire. The more you shoot, the "
      "hotter it gets. Eventually, it overheats and that sucks (for you). When the gun is "
      "overheated, you can't fire until it cools down.",
      "",
      "",
      "|3USEFUL KEYS|7",
      "",
      "[SPACE BAR]: start the game",
      "[SHIFT + SPACE BAR]: start a new game without the hyperspace introduction sequence.",
      "[ESC]: pause the game. Hit [ESC] again to abort the game.",
      "[ALT + ENTER]: toggle between window and fullscreen mode.",
      "",
      "",
      "|3CONTACT|7",
  };
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  // The lines after the expected ones are only searched, so their wording may change as long as
  // the contact address and the distribution heading stay.
  std::string rest;
  for (size_t i = expected.size(); i < lines.size(); ++i) rest += lines[i] + "\n";
  EXPECT_NE(rest.find("|0zentrova@example.org|7"), std::string::npos);
  EXPECT_NE(rest.find("\n|3DISTRIBUTION|7\n"), std::string::npos);
}

// Lays the text out word by word as the instructions screen does (left 0,
// first baseline 10, 10 pixels per line, right limit 640) and returns the
// last baseline.
int LastBaseline(const std::vector<uint8_t>& text, const Font& font) {
  // x is the pen position and y the current baseline; each pass of the outer loop lays out one
  // word and then the separators after it.
  int x = 0, y = 10;
  size_t pos = 0;
  while (pos < text.size()) {
    int n = 0, w = x, word = 0;
    // A word is up to 70 bytes above 32 and not '|'; when the running width passes 640 the
    // baseline moves down 10, even partway through the word.
    while (pos < text.size() && text[pos] > 32 && n < 70 && text[pos] != '|') {
      w += font.Width(text[pos]);
      if (w > 640) {
        y += 10;
        x = 0;
        w = 0;
      }
      word += font.Width(text[pos]);
      ++pos;
      ++n;
    }
    x += word;
    bool more = true;
    // Separators: a newline starts a new line, '|' skips itself and the next character, and
    // anything else adds a space width. The loop stops once the next byte is above 32, so '|3' in
    // front of a word consumes only those two bytes.
    while (more && pos < text.size()) {
      uint8_t c = text[pos];
      more = pos + 1 < text.size() && text[pos + 1] <= 32;
      if (c == '\n') {
        y += 10;
        x = 0;
      } else if (c == '|') {
        ++pos;
      } else {
        x += font.Width(' ');
      }
      ++pos;
    }
  }
  return y;
}

TEST(Instructions, EndAboveTheMenuBar) {
  Font font{Unpacked("BFNT", 1000)};
  ASSERT_EQ(font.bytes.size(), 1116u);
  int last = LastBaseline(Raw("TEXT", 1002), font);
  // The glyph cells reach two rows below the baseline; the menu bar starts at row 459.
  EXPECT_LT(last + 2, 459);
  EXPECT_GT(last, 200);  // all four sections are there, not a truncated text
}

// Little-endian 32-bit read; the top byte goes through uint32_t so that shifting it by 24 cannot
// overflow int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Decodes 4-bit run-length pixel data strictly: every row must hold exactly
// `width` pixels, and the data must end with the end-of-bitmap marker.
// Returns the rows (bottom first) or an explanation in *error.
std::vector<std::vector<uint8_t>> DecodeRle4(const uint8_t* p, size_t size, int width,
                                             int height, std::string* error) {
  // rows starts with one empty row to fill, and each end of line pushes a new empty one, so the
  // last row is always empty and is popped after the loop.
  std::vector<std::vector<uint8_t>> rows(1);
  size_t at = 0;
  while (true) {
    if (at + 2 > size) {
      *error = "data ends without an end-of-bitmap marker";
      return {};
    }
    uint8_t n = p[at], v = p[at + 1];
    at += 2;
    if (n > 0) {
      // Encoded run: n pixels alternate between the high and low nibbles of v, high first, so 5,
      // 0x77 gives five pixels of 7.
      for (int i = 0; i < n; ++i) rows.back().push_back(i % 2 ? v & 15 : v >> 4);
    } else if (v == 0 || v == 1) {
      // End of line, or end of bitmap (which may also end the last line).
      if (v == 0 || !rows.back().empty()) {
        // A row of any length other than width fails at once, named by its index counted from the
        // bottom.
        if (static_cast<int>(rows.back().size()) != width) {
          *error = "row " + std::to_string(rows.size() - 1) + " has " +
                   std::to_string(rows.back().size()) + " pixels";
          return {};
        }
        rows.emplace_back();
      }
      if (v == 1) break;
    } else if (v == 2) {
      *error = "unexpected delta";
      return {};
    } else {
      // Absolute run of v pixels: two per byte, rounded up, then padded to an even byte count, so
      // v = 5 reads 3 bytes and skips 4.
      size_t bytes = (v + 1) / 2;
      bytes += bytes % 2;  // padded to 16 bits
      if (at + bytes > size) {
        *error = "absolute run past the end";
        return {};
      }
      for (int i = 0; i < v; ++i) rows.back().push_back(i % 2 ? p[at + i / 2] & 15 : p[at + i / 2] >> 4);
      at += bytes;
    }
  }
  rows.pop_back();
  // Both checks may set error; the byte check comes last, so its message wins when both fail.
  if (static_cast<int>(rows.size()) != height) *error = std::to_string(rows.size()) + " rows";
  if (at != size) *error = "bytes after the end-of-bitmap marker";
  return rows;
}

TEST(Rle4Decoder, AcceptsEncodedAndAbsoluteRunsAndRejectsShortRows) {
  // Two rows of 5: an absolute run of 5 (3 bytes, padded to 4), then an
  // encoded run ended by the end-of-bitmap marker.
  const uint8_t good[] = {0, 5, 0x12, 0x34, 0x50, 0x00, 0, 0, 5, 0x77, 0, 1};
  std::string error;
  auto rows = DecodeRle4(good, sizeof good, 5, 2, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{7, 7, 7, 7, 7}));
  // The first row gets only 4 pixels before its end of line, so width 5 rejects it.
  const uint8_t shortRow[] = {4, 0x11, 0, 0, 5, 0x22, 0, 1};
  DecodeRle4(shortRow, sizeof shortRow, 5, 2, &error);
  EXPECT_NE(error, "");
}

TEST(Bitmaps, AreRunLengthPackedWithSixteenColours) {
  struct Case {
    uint16_t id;
    int width, height;
  };
  for (const Case& c : {Case{1000, 390, 205}, Case{1001, 375, 78}}) {
    SCOPED_TRACE("BITMAP " + std::to_string(c.id));
    std::vector<uint8_t> b = Raw("BITMAP", c.id);
    // A 40-byte info header and a 16-entry colour table of 4 bytes each come before the pixel
    // data, which therefore starts at byte 104.
    ASSERT_GT(b.size(), 40u + 64u);
    EXPECT_EQ(U32(b, 0), 40u);
    EXPECT_EQ(static_cast<int>(U32(b, 4)), c.width);
    EXPECT_EQ(static_cast<int>(U32(b, 8)), c.height);  // positive: bottom-up
    EXPECT_EQ(b[12] | (b[13] << 8), 1);                // planes
    EXPECT_EQ(b[14] | (b[15] << 8), 4);                // bits per pixel
    EXPECT_EQ(U32(b, 16), 2u);                         // 4-bit run-length
    // The stored image size must equal every byte after the header and the colour table.
    EXPECT_EQ(U32(b, 20), b.size() - 40 - 64);         // image size
    EXPECT_EQ(U32(b, 32), 16u);                        // colours used
    // The colour table: black first, reds up to full red, and white.
    std::vector<uint32_t> table;
    for (int i = 0; i < 16; ++i) {
      const uint8_t* e = &b[40 + i * 4];
      // Table entries are blue, green, red, then a reserved byte that must be zero.
      EXPECT_EQ(e[3], 0);
      table.push_back((e[2] << 16) | (e[1] << 8) | e[0]);
    }
    EXPECT_EQ(table[0], 0x000000u);
    EXPECT_NE(std::find(table.begin(), table.end(), 0xFF0000u), table.end());
    EXPECT_NE(std::find(table.begin(), table.end(), 0xFFFFFFu), table.end());
    for (uint32_t c : table) {
      // Each entry must be pure red (green and blue zero, which includes black) or a grey whose
      // three channels are equal.
      bool red = (c & 0xFFFF) == 0, grey = (c >> 16) == ((c >> 8) & 255) && (c & 255) == (c >> 16);
      EXPECT_TRUE(red || grey) << std::hex << c;
    }
    std::string error;
    auto rows = DecodeRle4(b.data() + 104, b.size() - 104, c.width, c.height, &error);
    EXPECT_EQ(error, "");
    // A picture, not a blank: most of it is background, some of it is full red.
    size_t background = 0, fullRed = 0, total = 0;
    for (const auto& row : rows) {
      for (uint8_t v : row) {
        background += v == 0;
        fullRed += table[v] == 0xFF0000u;
        ++total;
      }
    }
    EXPECT_EQ(total, static_cast<size_t>(c.width) * c.height);
    // More than a third of the pixels use index 0, which the table checks above fix as black.
    EXPECT_GT(background, total / 3);
    EXPECT_GT(fullRed, 0u);
  }
}

TEST(Icons, AreThirtyTwoSquareRgbaWithAnOpaqueBody) {
  for (uint16_t id : {1000, 1200}) {
    std::vector<uint8_t> icon = Raw("ICON", id);
    ASSERT_EQ(icon.size(), 32u * 32u * 4u) << id;
    int opaque = 0;
    // Alpha is the fourth byte of each pixel; more than a third of the 1024 pixels must be fully
    // opaque.
    for (size_t i = 3; i < icon.size(); i += 4) opaque += icon[i] == 255;
    EXPECT_GT(opaque, 32 * 32 / 3) << id;
  }
}

}  // namespace
