// Review pictures: what the packed resources look like, rendered from the
// packed bytes themselves (so a packing fault shows up here too) with the
// real colour table, on black.
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "packer.h"
#include "runtime/resources.h"

namespace rescomp {
namespace {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

class Canvas {
 public:
  // Canvas holds packed RGB, three bytes per pixel and row after row, zero-filled so every picture
  // starts on black.
  Canvas(int width, int height) : width_(width), height_(height), rgb_(width * height * 3, 0) {}
  void Put(int x, int y, Rgb c) {
    // Writes outside the canvas are dropped silently, so sprites and glyphs near an edge can be
    // drawn without checks.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The row is widened to size_t before multiplying; for example, x=2, y=1 on a 640-wide canvas
    // gives byte (640+2)*3 = 1926.
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  // One enlarged pixel: a scale-by-scale square with its top-left corner at x,y, so scale 1 is a
  // single Put.
  void Block(int x, int y, int scale, Rgb c) {
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx) Put(x + dx, y + dy, c);
  }
  bool Save(const std::string& path) const {
    // Rows are tightly packed, so the stride is width*3; stbi_write_png returns 0 on failure.
    return stbi_write_png(path.c_str(), width_, height_, 3, rgb_.data(), width_ * 3) != 0;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint8_t> rgb_;
};

// Linear search where the first resource matching both type and id wins; returns null when none
// does.
const Packed* Find(const std::vector<Packed>& all, const char* type, uint16_t id) {
  for (const Packed& p : all)
    if (p.type == type && p.id == id) return &p;
  return nullptr;
}

// A missing resource yields an empty vector, so its bank or font simply draws nothing.
std::vector<uint8_t> Unpack(const Packed* p) {
  if (!p) return {};
  size_t n = 0;
  // The first pass passes no output buffer, only to learn the unpacked size n; the second pass
  // decodes into a buffer of exactly that size.
  DecodeRunLength(p->bytes.data(), p->bytes.size(), nullptr, &n);
  std::vector<uint8_t> out(n);
  DecodeRunLength(p->bytes.data(), p->bytes.size(), out.data(), &n);
  return out;
}

struct Palette {
  std::vector<Rgb> colours;
  Rgb operator[](int c) const {
    // Any index outside the table, including every index when no CLUT was packed, comes out
    // magenta so that it stands out.
    return c >= 0 && c < static_cast<int>(colours.size()) ? colours[c] : Rgb{255, 0, 255};
  }
};

struct Font {
  int height = 0, ascent = 0;
  uint8_t widths[256] = {};
  std::vector<const uint8_t*> glyphs = std::vector<const uint8_t*>(256, nullptr);
  std::vector<uint8_t> pixels;

  bool Load(const std::vector<uint8_t>& b) {
    // The header is 8 bytes plus 256 widths, 264 in all; shorter input, including the empty result
    // for a missing BFNT, fails and leaves haveFont false.
    if (b.size() < 264) return false;
    height = b[0];
    ascent = b[1];
    int first = b[2], last = b[3];
    // Bytes 4 to 7 hold the little-endian count of pixel bits that follow the widths.
    uint32_t bits = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
    // The bit count is rounded up to whole bytes; for example, 1000 bits need 125 bytes after
    // offset 264.
    if (b.size() < 264 + (bits + 7) / 8) return false;
    std::memcpy(widths, &b[8], 256);
    pixels.resize(bits);
    // Each bit becomes one byte per pixel: bit i sits in byte i/8 at position i%8, least
    // significant bit first.
    for (uint32_t i = 0; i < bits; ++i) pixels[i] = (b[264 + i / 8] >> (i % 8)) & 1;
    size_t at = 0;
    // Glyphs first..last lie back to back, each widths[c]*height pixels in row-major order;
    // characters outside that range keep a null pointer.
    for (int c = first; c <= last; ++c) {
      if (at + widths[c] * height > pixels.size()) return false;
      // Glyph pointers point into pixels, so pixels must not be resized after Load.
      glyphs[c] = &pixels[at];
      at += widths[c] * height;
    }
    return true;
  }
  // Draws text with its baseline at y; returns the advance.
  int Draw(Canvas* canvas, int x, int y, const std::string& text, Rgb colour, int scale) const {
    // Row r of a glyph lands at y+(r-ascent)*scale, so row `ascent` sits on the baseline; with
    // ascent 7 and scale 2, row 0 is drawn 14 pixels above y.
    int start = x;
    for (unsigned char c : text) {
      if (glyphs[c]) {
        for (int r = 0; r < height; ++r)
          for (int k = 0; k < widths[c]; ++k)
            if (glyphs[c][r * widths[c] + k])
              canvas->Block(x + k * scale, y + (r - ascent) * scale, scale, colour);
      }
      // The pen advances by the width even for a character without a glyph.
      x += widths[c] * scale;
    }
    return x - start;
  }
};

// Each sprite is size*size bytes of palette indices, stored one after another; index 0 is
// transparent, and a sprite that would run past the bank's end is skipped.
void DrawSprite(Canvas* canvas, const std::vector<uint8_t>& bank, int size, int index, int x,
                int y, int scale, const Palette& palette) {
  size_t base = static_cast<size_t>(index) * size * size;
  if (base + size * size > bank.size()) return;
  for (int r = 0; r < size; ++r)
    for (int k = 0; k < size; ++k) {
      uint8_t v = bank[base + r * size + k];
      if (v) canvas->Block(x + k * scale, y + r * scale, scale, palette[v]);
    }
}

// The enemy kinds in wave order with their animation tables, then the ship
// models, the explosion (base 0 and base 4) as the explosion pool shows them.
struct Strip {
  const char* label;
  // Sprite numbers in the 16-pixel bank, in the order they are shown.
  std::vector<int> frames;
};
const std::vector<Strip>& Strips() {
  static const std::vector<Strip> strips = {
      {"W1", {0, 1, 2, 1}},         {"W2", {3, 4, 5, 4}},
      {"W3", {6, 7, 8, 7}},         {"W4", {9, 10, 11, 10}},
      {"W5", {12, 13, 14, 13}},     {"W6", {15, 16, 17, 16}},
      {"W7", {18, 19, 20, 19}},     {"W8 W10", {21, 22, 23, 22}},
      {"W9", {24, 25, 26, 27, 28, 27, 26, 25}},
      {"W11", {29, 30, 31, 30}},    {"W12", {32, 33, 34, 33}},
      {"W13", {35, 36, 37, 36}},    {"W14", {38, 39, 40, 39}},
      {"SHIPS", {41, 42, 43, 44, 45, 46}},
      {"BOOM", {47, 48, 47, 49, 50, 49, 50}},
      {"BURST", {51, 52, 51, 53, 54, 53, 54}},
  };
  return strips;
}

// Lays out a TEXT resource the way the text screens do (word wrap at the
// right limit, "|c" colour codes) and returns the last baseline used.
int LayOutText(Canvas* canvas, const Font& font, const std::vector<uint8_t>& text,
               const Palette& palette) {
  // One line step is ascent+1 pixels; the text starts at baseline 10 in colour code 67.
  const int left = 0, right = 640, step = 1 + font.ascent;
  int x = left, y = 10, colour = 67;
  size_t pos = 0;
  // Code 255 is white; other codes map to palette[code-9], so the starting 67 uses palette[58].
  auto frameColour = [&](int v) { return v == 255 ? Rgb{255, 255, 255} : palette[v - 9]; };
  while (pos < text.size()) {
    size_t start = pos;
    int n = 0, w = x;
    // Collects one word of bytes above 32, stopping at '|' or after 70 bytes; once the running
    // width passes 640, the word moves to the next line.
    while (pos < text.size() && text[pos] > 32 && n < 70 && text[pos] != '|') {
      w += font.widths[text[pos]];
      if (w > right) {
        y += step;
        x = left;
        w = 0;
      }
      ++pos;
      ++n;
    }
    // The whole word is drawn at once in the current colour, and x moves by the width drawn.
    x += font.Draw(canvas, x, y, std::string(text.begin() + start, text.begin() + start + n),
                   frameColour(colour), 1);
    bool more = true;
    // Consumes the separators after the word: a newline starts a line, '|' takes the next byte as
    // a colour, and any other byte advances by a space; `more` ends the loop once the following
    // byte is above 32.
    while (more && pos < text.size()) {
      uint8_t c = text[pos];
      more = pos + 1 < text.size() && text[pos + 1] <= 32;
      if (c == '\n') {
        y += step;
        x = left;
      } else if (c == '|') {
        ++pos;
        // The byte after '|' plus 16 becomes the colour code; for example, "|3" gives 51+16 = 67.
        if (pos < text.size()) colour = text[pos] + 16;
      } else {
        x += font.widths[' '];
      }
      ++pos;
    }
  }
  return y;
}

// A 4-bit run-length device-independent bitmap as RGB, or an error.
bool DecodeBitmap(const std::vector<uint8_t>& b, Canvas** out, std::string* error) {
  // Reads a little-endian 32-bit field at the given offset.
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
  };
  // Requires a 40-byte info header, whose first field is 40, followed by a 16-entry table of 4
  // bytes each (64 bytes).
  if (b.size() < 40 + 64 || u32(0) != 40) return (*error = "bad bitmap header"), false;
  int width = static_cast<int>(u32(4)), height = static_cast<int>(u32(8));
  Rgb table[16];
  // Table entries are stored blue, green, red, so they are reordered into Rgb.
  for (int i = 0; i < 16; ++i) table[i] = {b[40 + i * 4 + 2], b[40 + i * 4 + 1], b[40 + i * 4]};
  // The caller takes ownership of the canvas and must delete it.
  auto* canvas = new Canvas(width, height);
  size_t at = 40 + 64;
  int x = 0, row = 0;
  // Rows are stored bottom-up, so row 0 is drawn at the canvas's last line; only the low nibble of
  // v picks the colour.
  auto put = [&](int v) { canvas->Put(x++, height - 1 - row, table[v & 15]); };
  while (at + 1 < b.size()) {
    // A nonzero count n repeats the two nibbles of v, high first; for example, n=3, v=0x12 gives
    // 1,2,1.
    uint8_t n = b[at], v = b[at + 1];
    at += 2;
    if (n) {
      for (int i = 0; i < n; ++i) put(i % 2 ? v : v >> 4);
    } else if (v == 0) {
      x = 0;
      ++row;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      at += 2;
    } else {
      for (int i = 0; i < v; ++i) put(i % 2 ? b[at + i / 2] : b[at + i / 2] >> 4);
      // Literal runs are padded to a 16-bit boundary: v=5 uses 3 bytes, rounded to ((5+3)/4)*2 =
      // 4.
      at += ((v + 3) / 4) * 2;
    }
  }
  *out = canvas;
  return true;
}

}  // namespace

bool WriteReviewPictures(const Context& context, const std::vector<Packed>& all,
                         std::string* error) {
  std::error_code ec;
  // The error code is not checked; a missing folder shows up when the first save fails.
  std::filesystem::create_directories(context.reviewDir, ec);
  const std::string dir = context.reviewDir + "/";
  Palette palette;
  // CLUT 1000 is read as consecutive RGB triples, and a trailing partial triple is ignored.
  if (const Packed* clut = Find(all, "CLUT", 1000)) {
    for (size_t i = 0; i + 2 < clut->bytes.size(); i += 3)
      palette.colours.push_back({clut->bytes[i], clut->bytes[i + 1], clut->bytes[i + 2]});
  }
  Font font;
  bool haveFont = font.Load(Unpack(Find(all, "BFNT", 1000)));
  std::vector<uint8_t> sp16 = Unpack(Find(all, "SP16", 1000));
  std::vector<uint8_t> sp08 = Unpack(Find(all, "SP08", 1000));
  const Rgb label{160, 160, 160};

  // Contact sheet: the 16-pixel bank by number, the animations in play
  // order, the 8-pixel bank, the font; enlarged 4 times, and the same at 1:1.
  Canvas sheet(1400, 1900);
  int y = 30;
  auto text = [&](int x, int yy, const std::string& s, int scale = 2) {
    if (haveFont) font.Draw(&sheet, x, yy, s, label, scale);
  };
  // Each 16x16 sprite takes 256 bytes, and integer division drops any partial sprite.
  int count16 = static_cast<int>(sp16.size() / 256);
  for (int i = 0; i < count16; ++i) {
    // The grid has 14 sprites per row, in 96-pixel columns and 100-pixel rows, with each sprite 8
    // pixels below its number.
    int x = 20 + (i % 14) * 96, yy = y + (i / 14) * 100;
    text(x, yy, std::to_string(i));
    DrawSprite(&sheet, sp16, 16, i, x, yy + 8, 4, palette);
  }
  // Skips the rows the grid used; for example, 55 sprites make 4 rows, moving y by 420.
  y += ((count16 + 13) / 14) * 100 + 20;
  for (const Strip& s : Strips()) {
    text(20, y + 40, s.label);
    for (size_t k = 0; k < s.frames.size(); ++k)
      DrawSprite(&sheet, sp16, 16, s.frames[k], 180 + static_cast<int>(k) * 72, y, 4, palette);
    // The same strip at 1:1, as the player sees it.
    for (size_t k = 0; k < s.frames.size(); ++k)
      DrawSprite(&sheet, sp16, 16, s.frames[k], 800 + static_cast<int>(k) * 24, y + 24, 1,
                 palette);
    y += 70;
  }
  // Each 8x8 sprite takes 64 bytes.
  int count8 = static_cast<int>(sp08.size() / 64);
  text(20, y + 24, "SHOTS");
  for (int i = 0; i < count8; ++i) {
    DrawSprite(&sheet, sp08, 8, i, 180 + i * 48, y, 4, palette);
    DrawSprite(&sheet, sp08, 8, i, 800 + i * 16, y + 12, 1, palette);
  }
  y += 60;
  if (haveFont) {
    const Rgb green = palette[62], yellow = palette[55], purple = palette[58];
    std::string all96;
    // Builds printable ASCII 32..127, drawn as two rows of 48 characters.
    for (int c = 32; c < 128; ++c) all96 += static_cast<char>(c);
    font.Draw(&sheet, 20, y + 20, all96.substr(0, 48), green, 3);
    font.Draw(&sheet, 20, y + 60, all96.substr(48), green, 3);
    font.Draw(&sheet, 20, y + 100, "The quick brown fox jumps over the lazy dog. 0123456789",
              yellow, 1);
    font.Draw(&sheet, 20, y + 112, "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! (Wave 14: 9,999,900)",
              purple, 1);
  }
  if (!sheet.Save(dir + "sheet.png")) return (*error = "cannot write " + dir + "sheet.png"), false;

  // A playfield at 1:1 as the player sees it: each enemy kind in a row,
  // shots, explosions and every ship model on the bottom line.
  {
    Canvas play(640, 480);
    // A fixed seed for the linear congruential step gives the same star field on every run.
    uint32_t seed = 7;
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1103515245 + 12345;
      // Stars fall in rows 14 to 479 and use palette entries 1 to 54.
      play.Put((seed >> 8) % 640, 14 + (seed >> 20) % 466, palette[1 + (seed >> 4) % 54]);
    }
    const auto& strips = Strips();
    // The first 13 strips are the enemy rows, in two columns; eight copies cycle through the
    // frames, so W9 shows all eight of its frames.
    for (size_t k = 0; k < 13; ++k) {
      for (int n = 0; n < 8; ++n) {
        int x = 24 + n * 26 + static_cast<int>(k % 2) * 300, yy = 24 + static_cast<int>(k / 2) * 30;
        const auto& f = strips[k].frames;
        DrawSprite(&play, sp16, 16, f[n % f.size()], x, yy, 1, palette);
      }
    }
    // Sprites 41 to 46 are the SHIPS strip's frames.
    for (int n = 0; n < 6; ++n) DrawSprite(&play, sp16, 16, 41 + n, 60 + n * 100, 464, 1, palette);
    for (int n = 0; n < 4; ++n) DrawSprite(&play, sp08, 8, 1 + n, 64 + n * 100, 420 - n * 30, 1, palette);
    for (int n = 0; n < 6; ++n) DrawSprite(&play, sp08, 8, 0, 120 + n * 80, 300 + n * 17, 1, palette);
    for (int n = 0; n < 4; ++n) {
      // 47 to 50 and 51 to 54 cover the frame numbers of the BOOM and BURST strips.
      DrawSprite(&play, sp16, 16, 47 + n, 200 + n * 40, 250, 1, palette);
      DrawSprite(&play, sp16, 16, 51 + n, 400 + n * 40, 250, 1, palette);
    }
    if (!play.Save(dir + "play.png")) return (*error = "cannot write play.png"), false;
  }

  // The instructions laid out as on screen, with the menu bar's top row.
  if (const Packed* t = Find(all, "TEXT", 1002); t && haveFont) {
    Canvas screen(640, 480);
    int last = LayOutText(&screen, font, t->bytes, palette);
    for (int x = 0; x < 640; ++x) screen.Put(x, 459, palette[88]);
    std::printf("rescomp: TEXT 1002 ends at baseline %d\n", last);
    if (!screen.Save(dir + "text_1002.png")) return (*error = "cannot write text_1002.png"), false;
  }

  for (const Packed& p : all) {
    std::string name = p.type + "_" + std::to_string(p.id) + ".png";
    if (p.type == "BITMAP") {
      Canvas* picture = nullptr;
      if (!DecodeBitmap(p.bytes, &picture, error)) return false;
      bool ok = picture->Save(dir + name);
      delete picture;
      if (!ok) return (*error = "cannot write " + name), false;
    } else if (p.type == "ICON" && p.bytes.size() == 32 * 32 * 4) {
      // A 4x enlargement fills the left 128 pixels, and a 1:1 copy sits at (136, 8).
      Canvas icon(32 * 5, 32 * 5);
      for (int i = 0; i < 32 * 32; ++i) {
        const uint8_t* px = &p.bytes[i * 4];
        // Alpha blends each channel toward grey 40; for example, a=0 gives 40 and a=1 gives the
        // pixel itself.
        float a = px[3] / 255.0f;
        // Over a dark grey so that transparency shows.
        auto mix = [&](uint8_t c) { return static_cast<uint8_t>(c * a + 40 * (1 - a)); };
        icon.Block((i % 32) * 4, (i / 32) * 4, 4, {mix(px[0]), mix(px[1]), mix(px[2])});
        icon.Put(128 + 8 + i % 32, 8 + i / 32, {mix(px[0]), mix(px[1]), mix(px[2])});
      }
      if (!icon.Save(dir + name)) return (*error = "cannot write " + name), false;
    }
  }
  return true;
}

}  // namespace rescomp
