/*
 * Exercises DecodeDib and ReadDibHeader on 4-bit run-length bitmaps built by the fixture helpers.
 * The fields sit at the standard bitmap info header offsets, followed by a 16-entry colour table
 * and the pixel codes. One group of tests checks correct decoding: rows come out top row first,
 * absolute runs and jumps work, and the header alone can be read. A table of damage cases then
 * alters one field or code each on a fresh copy, and every case must be refused.
 */
#include "display/dib.h"

#include <gtest/gtest.h>

#include "support/display_fixtures.h"

using fixtures::BuildDib;
using fixtures::BuildDibFromRows;
using fixtures::Put32;

namespace {

// Only five colours are given, yet the decoded table holds 16. The built data therefore carries a
// full 16-entry table, the 64 bytes that the offsets below skip.
const std::vector<fixtures::DibColourSpec> kColours = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Written top row first, and each value is an index into kColours.
const std::vector<std::vector<uint8_t>> kRows = {
    {1, 1, 2, 2, 3},
    {0, 4, 4, 4, 0},
    {3, 3, 3, 3, 3},
};

TEST(Dib, DecodesRunsTopRowFirstWithTheColourTable) {
  const auto data = BuildDibFromRows(kRows, kColours);
  DibImage image;
  ASSERT_TRUE(DecodeDib(data.data(), data.size(), &image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.colourCount, 16);
  // The file stores rows bottom up, but the decoded pixels place row r of kRows at r * 5.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 5; ++c) EXPECT_EQ(image.pixels[r * 5 + c], kRows[r][c]) << r << "," << c;
  }
  // The table is stored blue, green, red.
  EXPECT_EQ(image.colours[1].red, 255);
  EXPECT_EQ(image.colours[1].blue, 0);
  EXPECT_EQ(image.colours[3].blue, 255);
}

// In the bottom row, the absolute run fills x 0 to 2 with 1, 2 and 3, high nibble first. The jump
// skips x 3, which stays 0, and the encoded run writes 1 and 2 at x 4 and 5.
TEST(Dib, AbsoluteRunsJumpsAndAlternatingNibbles) {
  // 6 x 2, bottom row: an absolute run of 3 (padded to 2 bytes), a jump of
  // 1 right, an encoded run of 2 alternating 1 and 2; then end of line and
  // end of bitmap leave the top row at index 0.
  const std::vector<uint8_t> pixels = {0, 3, 0x12, 0x30, 0, 2, 1, 0, 2, 0x12, 0, 0, 0, 1};
  const auto data = BuildDib(6, 2, kColours, pixels);
  DibImage image;
  ASSERT_TRUE(DecodeDib(data.data(), data.size(), &image));
  const std::vector<uint8_t> bottom = {1, 2, 3, 0, 1, 2};
  // The bottom row is the second half of the pixels, because the output is stored top row first.
  EXPECT_EQ(std::vector<uint8_t>(image.pixels.begin() + 6, image.pixels.end()), bottom);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels.begin(), image.pixels.begin() + 6),
            std::vector<uint8_t>(6, 0));
}

TEST(Dib, HeaderGivesTheSizeWithoutDecodingThePixels) {
  auto data = BuildDibFromRows(kRows, kColours);
  // A run of 6 exceeds the width of 5, which the decoder must catch but the header read never
  // looks at.
  data[40 + 64] = 6;  // the first run overflows its row
  DibImage image;
  ASSERT_TRUE(ReadDibHeader(data.data(), data.size(), &image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_FALSE(DecodeDib(data.data(), data.size(), &image));
}

struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(Dib, DamagedBitmapsAreRefused) {
  // This is the 40-byte header plus 16 colours of 4 bytes each.
  const size_t pixelStart = 40 + 64;
  const std::vector<Damage> cases = {
      {"header size", [](auto& d) { Put32(d, 0, 12); }},
      {"zero width", [](auto& d) { Put32(d, 4, 0); }},
      {"negative width", [](auto& d) { Put32(d, 4, uint32_t(-5)); }},
      {"top-down height", [](auto& d) { Put32(d, 8, uint32_t(-3)); }},
      {"huge picture", [](auto& d) { Put32(d, 4, 100000); }},
      {"planes", [](auto& d) { d[12] = 2; }},
      {"bits per pixel", [](auto& d) { d[14] = 8; }},
      {"compression", [](auto& d) { Put32(d, 16, 0); }},
      {"too many colours", [](auto& d) { Put32(d, 32, 17); }},
      {"important colours", [](auto& d) { Put32(d, 36, 17); }},
      {"image size past the end", [](auto& d) { Put32(d, 20, uint32_t(d.size())); }},
      {"image size zero", [](auto& d) { Put32(d, 20, 0); }},
      {"cut inside the header", [](auto& d) { d.resize(30); }},
      {"cut inside the table", [](auto& d) { d.resize(60); }},
      {"run past the row end",
       [&](auto& d) { d[pixelStart] = 6; }},  // first run of the bottom row: 6 of 3
      {"run beyond the last row",
       [&](auto& d) {
         // Replace the end-of-bitmap code with one more row.
         d.resize(d.size() - 2);
         // After an end of line, a run of 5 lands in a fourth row of a 3-row picture, and the
         // end-of-bitmap code is appended again after it.
         for (uint8_t b : {0, 0, 5, 0x11, 0, 1}) d.push_back(b);
         // The image size field is corrected so that only the extra row is wrong.
         Put32(d, 20, uint32_t(d.size() - pixelStart));
       }},
      {"jump out of the picture",
       [&](auto& d) {
         d.resize(pixelStart);
         // The jump moves 9 to the right in a row 5 wide and is followed by end of bitmap. Six
         // bytes are written, and the size field says 6.
         for (uint8_t b : {0, 2, 9, 0, 0, 1}) d.push_back(b);
         Put32(d, 20, 6);
       }},
      {"jump above the top",
       [&](auto& d) {
         d.resize(pixelStart);
         // The jump moves up 4 rows in a 3-row picture. The rows run bottom up, so this passes the
         // top.
         for (uint8_t b : {0, 2, 0, 4, 0, 1}) d.push_back(b);
         Put32(d, 20, 6);
       }},
      {"no end of bitmap",
       [&](auto& d) {
         d.resize(d.size() - 2);
         // The size field shrinks with the data, so the missing end code is the only fault.
         Put32(d, 20, uint32_t(d.size() - pixelStart));
       }},
      {"absolute run cut short",
       [&](auto& d) {
         d.resize(pixelStart);
         // An absolute run of 5 needs more data bytes than the single one given.
         for (uint8_t b : {0, 5, 0x12}) d.push_back(b);
         Put32(d, 20, 3);
       }},
      {"colour beyond the table",
       [&](auto& d) {
         // After the table shrinks to 4 entries, 48 bytes are removed so that the pixel codes
         // follow it directly.
         Put32(d, 32, 4);  // table of 4; pixel 4 is used by the middle row
         d.erase(d.begin() + 40 + 16, d.begin() + 40 + 64);
       }},
      {"odd byte at the end",
       [&](auto& d) {
         d.resize(pixelStart);
         // A complete run of 5 followed by one lone byte that has no partner.
         for (uint8_t b : {5, 0x11, 0}) d.push_back(b);
         Put32(d, 20, 3);
       }},
  };
  for (const Damage& c : cases) {
    // The data is rebuilt for every case, so faults never combine.
    auto data = BuildDibFromRows(kRows, kColours);
    c.apply(data);
    DibImage image;
    EXPECT_FALSE(DecodeDib(data.data(), data.size(), &image)) << c.what;
  }
}

}  // namespace
