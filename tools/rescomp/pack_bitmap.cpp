// Bitmaps drawn from a letter description: a line of text in thick
// bevelled strokes along the letter skeletons of a letters file, lit from
// the upper left, shaded in reds from black to full red with white glints,
// and a light streak below. Stored as a packed device-independent bitmap,
// 4 bits per pixel, run-length compressed, bottom-up.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "packer.h"

namespace rescomp {
namespace {

// Black, thirteen reds rising to full red, light grey, white: all colours
// the game's palette shows exactly, so the display's colour match is exact.
constexpr uint32_t kColours[16] = {0x000000, 0x490000, 0x630000, 0x770000, 0x7D0000, 0x880000,
                                   0x970000, 0xB10000, 0xCB0000, 0xCC0000, 0xDD0000, 0xE50000,
                                   0xEE0000, 0xFF0000, 0xEEEEEE, 0xFFFFFF};
constexpr int kRedLevels = 13;
constexpr int kGrey = 14;
constexpr int kWhite = 15;

struct Point {
  double x, y;
};
struct Glyph {
  double width = 0;
  std::vector<std::vector<Point>> lines;
};
struct Glint {
  double x, y, radius;
};
struct Description {
  int width = 0, height = 0;
  std::string text;
  double top = 0, letterHeight = 0, stroke = 0, gap = 0, space = 0, slant = 0;
  double streakY = -1, streakLength = 0;
  std::vector<Glint> glints;
  std::map<char, Glyph> glyphs;
};

bool ParseLetters(const std::string& text, const std::string& name, Description* d,
                  std::string* error) {
  int n = 0;
  for (const std::string& l : SplitLines(text)) {
    ++n;
    std::istringstream in(l);
    std::string word;
    if (!(in >> word) || word[0] == ';') continue;
    std::string where = name + ":" + std::to_string(n) + ": ";
    std::string letter, colon;
    Glyph g;
    if (word != "glyph" || !(in >> letter >> g.width >> colon) || letter.size() != 1 ||
        colon != ":") {
      *error = where + "expected glyph L WIDTH : x,y x,y ...";
      return false;
    }
    g.lines.emplace_back();
    for (std::string p; in >> p;) {
      if (p == "/") {
        g.lines.emplace_back();
        continue;
      }
      Point pt;
      char comma = 0;
      std::istringstream ps(p);
      if (!(ps >> pt.x >> comma >> pt.y) || comma != ',') {
        *error = where + "bad point '" + p + "'";
        return false;
      }
      g.lines.back().push_back(pt);
    }
    for (const auto& line : g.lines) {
      if (line.empty()) {
        *error = where + "empty stroke";
        return false;
      }
    }
    d->glyphs[letter[0]] = g;
  }
  return true;
}

bool ParseDescription(const Context& context, const Line& line, Description* d,
                      std::string* error) {
  std::string text;
  if (!ReadSource(context, line, &text, error)) return false;
  int n = 0;
  for (const std::string& l : SplitLines(text)) {
    ++n;
    std::istringstream in(l);
    std::string key;
    if (!(in >> key) || key[0] == ';') continue;
    bool ok = true;
    if (key == "letters") {
      std::string file, letters;
      ok = static_cast<bool>(in >> file) &&
           ReadFile(context.resourceDir + "/" + file, &letters, error) &&
           ParseLetters(letters, file, d, error);
      if (!ok && !error->empty()) return false;
    } else if (key == "size") {
      ok = static_cast<bool>(in >> d->width >> d->height);
    } else if (key == "text") {
      std::getline(in >> std::ws, d->text);
      ok = !d->text.empty();
    } else if (key == "top") {
      ok = static_cast<bool>(in >> d->top);
    } else if (key == "letter-height") {
      ok = static_cast<bool>(in >> d->letterHeight);
    } else if (key == "stroke") {
      ok = static_cast<bool>(in >> d->stroke);
    } else if (key == "gap") {
      ok = static_cast<bool>(in >> d->gap);
    } else if (key == "space") {
      ok = static_cast<bool>(in >> d->space);
    } else if (key == "slant") {
      ok = static_cast<bool>(in >> d->slant);
    } else if (key == "streak") {
      ok = static_cast<bool>(in >> d->streakY >> d->streakLength);
    } else if (key == "glint") {
      Glint g;
      ok = static_cast<bool>(in >> g.x >> g.y >> g.radius);
      d->glints.push_back(g);
    } else {
      ok = false;
    }
    if (!ok) {
      *error = line.source + ":" + std::to_string(n) + ": bad line";
      return false;
    }
  }
  if (d->width < 1 || d->height < 1 || d->width > 4096 || d->height > 4096 ||
      d->letterHeight <= 0 || d->stroke <= 0) {
    *error = line.source + ": size, letter-height and stroke are needed";
    return false;
  }
  for (char c : d->text) {
    if (c != ' ' && !d->glyphs.count(c)) {
      *error = line.source + ": no letter " + std::string(1, c);
      return false;
    }
  }
  return true;
}

struct Segment {
  Point a, b;
};

// Pixel picture as colour-table indices, rows from the top.
std::vector<uint8_t> Draw(const Description& d) {
  const double unitY = d.letterHeight / 16.0;
  // Letters are 5/8 as wide per unit as they are high, then the line is
  // fitted to the width left over by the margins and the slant.
  double unitX = unitY * 0.62;
  auto lineWidth = [&](double ux) {
    double w = 0;
    for (size_t i = 0; i < d.text.size(); ++i) {
      char c = d.text[i];
      w += c == ' ' ? d.space : d.glyphs.at(c).width * ux + 2 * d.stroke;
      if (i + 1 < d.text.size()) w += d.gap;
    }
    return w;
  };
  double room = d.width - 8 - d.slant * d.letterHeight;
  if (lineWidth(unitX) > room) {
    double fixed = lineWidth(0);
    double units = (lineWidth(1) - fixed);
    unitX = std::max(0.0, (room - fixed) / units);
  }
  double x = (d.width - d.slant * d.letterHeight - lineWidth(unitX)) / 2;
  std::vector<Segment> segments;
  for (char c : d.text) {
    if (c == ' ') {
      x += d.space + d.gap;
      continue;
    }
    const Glyph& g = d.glyphs.at(c);
    double left = x + d.stroke;
    for (const auto& line : g.lines) {
      for (size_t i = 0; i < line.size(); ++i) {
        Point a{left + line[i].x * unitX, d.top + line[i].y * unitY};
        Point b = i + 1 < line.size()
                      ? Point{left + line[i + 1].x * unitX, d.top + line[i + 1].y * unitY}
                      : a;
        if (i + 1 < line.size() || line.size() == 1) segments.push_back({a, b});
      }
    }
    x += g.width * unitX + 2 * d.stroke + d.gap;
  }
  const double bottom = d.top + d.letterHeight;
  const double lx = -0.55, ly = -0.7, lz = 0.45;  // towards the light, upper left
  std::vector<uint8_t> pixels(static_cast<size_t>(d.width) * d.height, 0);
  for (int py = 0; py < d.height; ++py) {
    for (int px = 0; px < d.width; ++px) {
      // Undo the slant: letters lean right by slant per pixel of height.
      double sx = px + 0.5 - d.slant * (bottom - (py + 0.5));
      double sy = py + 0.5;
      double best = 1e9, nx = 0, ny = 0;
      for (const Segment& s : segments) {
        double vx = s.b.x - s.a.x, vy = s.b.y - s.a.y;
        double len2 = vx * vx + vy * vy;
        double t = len2 > 0 ? ((sx - s.a.x) * vx + (sy - s.a.y) * vy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double qx = s.a.x + t * vx, qy = s.a.y + t * vy;
        double dist = std::hypot(sx - qx, sy - qy);
        if (dist < best) {
          best = dist;
          nx = dist > 0 ? (sx - qx) / dist : 0;
          ny = dist > 0 ? (sy - qy) / dist : 0;
        }
      }
      if (best > d.stroke) continue;
      double t = best / d.stroke;
      // A flat face with a bevelled rim.
      double fx = 0, fy = 0, fz = 1;
      if (t > 0.5) {
        double k = (t - 0.5) / 0.5;
        fx = nx * (0.35 + 0.6 * k);
        fy = ny * (0.35 + 0.6 * k);
        fz = 0.75 - 0.35 * k;
      }
      double norm = std::sqrt(fx * fx + fy * fy + fz * fz);
      double light = (fx * lx + fy * ly + fz * lz) / norm / std::sqrt(lx * lx + ly * ly + lz * lz);
      // A polished face: bright at the top, darkening to a horizon at half
      // height, then rising again towards the foot.
      double v = std::clamp((sy - d.top) / d.letterHeight, 0.0, 1.0);
      double face = v < 0.5 ? 1.0 - 0.5 * v / 0.5 : 0.32 + 0.5 * (v - 0.5) / 0.5;
      double level = face * (0.1 + 0.95 * std::max(0.0, light));
      uint8_t colour;
      if (t > 0.5 && light > 0.9) {
        colour = kWhite;
      } else if (t > 0.5 && light > 0.8) {
        colour = kGrey;
      } else {
        colour = static_cast<uint8_t>(std::clamp(1 + level * kRedLevels, 1.0, 13.0));
      }
      pixels[static_cast<size_t>(py) * d.width + px] = colour;
    }
  }
  // The streak: a thin line of light, white in the middle, red outward.
  if (d.streakY >= 0) {
    double cx = d.width / 2.0;
    for (int row = -1; row <= 1; ++row) {
      int py = static_cast<int>(d.streakY) + row;
      if (py < 0 || py >= d.height) continue;
      for (int px = 0; px < d.width; ++px) {
        double k = 1 - std::abs(px + 0.5 - cx) / (d.streakLength / 2);
        if (row != 0) k = k * 1.6 - 0.75;
        if (k <= 0) continue;
        uint8_t c = k > 0.8 ? kWhite : k > 0.65 ? kGrey
                                                : static_cast<uint8_t>(1 + k / 0.65 * 12.99);
        pixels[static_cast<size_t>(py) * d.width + px] = c;
      }
    }
  }
  // Glints: four-pointed stars of light.
  for (const Glint& g : d.glints) {
    int r = static_cast<int>(g.radius);
    for (int k = -r; k <= r; ++k) {
      double f = 1 - std::abs(k) / (g.radius + 1);
      uint8_t c = f > 0.7 ? kWhite : f > 0.5 ? kGrey : static_cast<uint8_t>(4 + f * 18);
      for (auto [px, py] : {std::pair{int(g.x) + k, int(g.y)}, std::pair{int(g.x), int(g.y) + k}}) {
        if (px >= 0 && py >= 0 && px < d.width && py < d.height)
          pixels[static_cast<size_t>(py) * d.width + px] = c;
      }
    }
    for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
      int px = int(g.x) + dx, py = int(g.y) + dy;
      if (px >= 0 && py >= 0 && px < d.width && py < d.height)
        pixels[static_cast<size_t>(py) * d.width + px] = kGrey;
    }
  }
  return pixels;
}

// One row in 4-bit run-length packets: runs of one colour (or of two
// alternating colours for short stretches) in encoded mode, busy stretches
// in absolute mode padded to 16 bits.
void EncodeRow(const uint8_t* row, int width, std::vector<uint8_t>* out) {
  int i = 0;
  auto runAt = [&](int at) {
    int n = 1;
    while (at + n < width && n < 255 && row[at + n] == row[at]) ++n;
    return n;
  };
  while (i < width) {
    int run = runAt(i);
    if (run >= 3 || i + run == width) {
      out->push_back(static_cast<uint8_t>(run));
      out->push_back(static_cast<uint8_t>(row[i] << 4 | row[i]));
      i += run;
      continue;
    }
    // Gather a stretch up to the next run of three or more.
    int start = i;
    while (i < width && i - start < 255 && runAt(i) < 3) i += runAt(i);
    int n = std::min(i - start, 255);
    i = start + n;
    if (n < 3) {
      out->push_back(static_cast<uint8_t>(n));
      out->push_back(static_cast<uint8_t>(row[start] << 4 | (n > 1 ? row[start + 1] : 0)));
      continue;
    }
    out->push_back(0);
    out->push_back(static_cast<uint8_t>(n));
    size_t bytes = 0;
    for (int k = 0; k < n; k += 2, ++bytes) {
      uint8_t hi = row[start + k], lo = k + 1 < n ? row[start + k + 1] : 0;
      out->push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    if (bytes % 2) out->push_back(0);
  }
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool PackBitmap(const Context& context, const Line& line, std::vector<Packed>* out,
                std::string* error) {
  Packed p;
  if (!StartPacked(line, &p, error)) return false;
  Description d;
  if (!ParseDescription(context, line, &d, error)) return false;
  std::vector<uint8_t> pixels = Draw(d);
  std::vector<uint8_t> data;
  for (int y = d.height - 1; y >= 0; --y) {  // bottom-up
    EncodeRow(&pixels[static_cast<size_t>(y) * d.width], d.width, &data);
    data.push_back(0);  // end of line
    data.push_back(0);
  }
  data.push_back(0);  // end of bitmap
  data.push_back(1);
  Put32(&p.bytes, 40);
  Put32(&p.bytes, static_cast<uint32_t>(d.width));
  Put32(&p.bytes, static_cast<uint32_t>(d.height));
  p.bytes.push_back(1);  // planes
  p.bytes.push_back(0);
  p.bytes.push_back(4);  // bits per pixel
  p.bytes.push_back(0);
  Put32(&p.bytes, 2);  // 4-bit run-length compression
  Put32(&p.bytes, static_cast<uint32_t>(data.size()));
  Put32(&p.bytes, 0);  // resolution
  Put32(&p.bytes, 0);
  Put32(&p.bytes, 16);  // colours used
  Put32(&p.bytes, 0);   // colours important
  for (uint32_t c : kColours) {
    p.bytes.push_back(static_cast<uint8_t>(c));  // blue, green, red, 0
    p.bytes.push_back(static_cast<uint8_t>(c >> 8));
    p.bytes.push_back(static_cast<uint8_t>(c >> 16));
    p.bytes.push_back(0);
  }
  p.bytes.insert(p.bytes.end(), data.begin(), data.end());
  out->push_back(std::move(p));
  return true;
}

Register bitmap("bitmap", PackBitmap);

}  // namespace
}  // namespace rescomp
