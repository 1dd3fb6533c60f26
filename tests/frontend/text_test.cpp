/*
 * Drives the text and bitmap helpers on the display world's test font and checks pixels of the
 * resulting frame: where centred text and bitmaps land, that redrawing a banner in colour 0 erases
 * only its ink, and how wide numbers and counted strings measure.
 */
#include "frontend/text.h"

#include <gtest/gtest.h>

#include "display/display_world.h"

namespace {

class Text : public world::DisplayWorld {
 protected:
  // The columns in which some pixel differs from `background`.
  std::pair<int, int> ChangedColumns(uint8_t background) {
    // Scans column by column and stops at a column's first differing row; returns -1, -1 when no
    // pixel differs.
    const auto f = Frame();
    int first = -1, last = -1;
    for (int x = 0; x < 640; ++x) {
      for (int y = 0; y < 480; ++y) {
        if (f[y * 640 + x] != background) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }
};

TEST_F(Text, CentredTextStartsAtHalfTheRemainingWidth) {
  struct Case {
    const char* text;
    int first, last;
  };
  // 'a' is 10 wide and 'b' 1, both solid.
  const Case cases[] = {{"aaaaaaaaaa", 270, 369}, {"aaaaaaaaaab", 269, 369}};
  for (const Case& c : cases) {
    Fill(0);
    PutTextCentered(c.text, 100, 64);
    EXPECT_EQ(ChangedColumns(0), std::make_pair(c.first, c.last)) << c.text;
    // With y 100 the first column is inked from row 91 through row 102 and clear at row 103.
    EXPECT_EQ(Pixel(c.first, 91), 64);
    EXPECT_EQ(Pixel(c.first, 102), 64);
    EXPECT_EQ(Pixel(c.first, 103), 0);
  }
}

TEST_F(Text, ABannerErasedWithColourZeroLeavesNoTrace) {
  Fill(0);
  // Stars inside the banner's cells but off the glyphs' ink.
  gCanvas->PutPixel(321, 100, 5);
  gCanvas->PutPixel(324, 95, 5);
  const auto before = Frame();
  PutTextCentered("A.A", 100, 64);
  EXPECT_NE(Frame(), before);
  // Redrawing in colour 0 sets only the glyph ink back to 0, the background here; the stars sit on
  // non-ink pixels and survive both draws, so the frame matches its state before.
  PutTextCentered("A.A", 100, 0);
  auto after = Frame();
  EXPECT_EQ(after[100 * 640 + 321], 5);
  EXPECT_EQ(after[95 * 640 + 324], 5);
  EXPECT_EQ(after, before);
}

TEST_F(Text, NumbersAreDrawnOpaqueDigitByDigit) {
  struct Case {
    int32_t value;
    int width;
  };
  // Each digit takes 6 columns from column 20: one digit is 6, seven digits 42, three digits 18.
  for (const Case& c : {Case{0, 6}, Case{9999999, 42}, Case{407, 18}}) {
    Fill(7);
    PutNumber(c.value, 20, 50, 71);
    EXPECT_EQ(ChangedColumns(7), std::make_pair(20, 20 + c.width - 1)) << c.value;
  }
}

TEST_F(Text, TrimmedWidthIgnoresTrailingSpacesOnly) {
  auto counted = [](const std::string& s) {
    // A leading length byte, then the characters, with no terminator.
    std::vector<uint8_t> out{uint8_t(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
  };
  struct Case {
    std::string text;
    int32_t width;
  };
  // Trailing spaces after text count 0, but an all-space string still measures one space, 4; the
  // empty string is 0.
  const Case cases[] = {{"AB" + std::string(30, ' '), 12},
                        {std::string(32, ' '), 4},
                        {"", 0},
                        {" A B ", 4 + 6 + 4 + 6}};
  for (const Case& c : cases) {
    auto s = counted(c.text);
    const auto copy = s;
    EXPECT_EQ(TrimmedWidth(s.data()), c.width) << "'" << c.text << "'";
    // TrimmedWidth must leave the buffer unchanged.
    EXPECT_EQ(s, copy);
  }
  const auto mw = counted("MW");
  EXPECT_EQ(CountedWidth(mw.data()), 18);
  EXPECT_EQ(TextAscent(), 9);
  EXPECT_EQ(TextDescent(), 3);
  EXPECT_EQ(CharWidth('I'), 3);
}

TEST_F(Text, BitmapsAreCentredOnTheFrame) {
  // Two rows of 390 pixels of palette index 1, which is white.
  const auto dib = fixtures::BuildDibFromRows(
      std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(390, 1)),
      {{0, 0, 0}, {255, 255, 255}});
  const ResourceEntry table[] = {{"BITMAP", 1000, dib.data(), uint32_t(dib.size())}};
  OverrideResourceTable(table, 1);
  Fill(0);
  PutBitmapCentered(1000, 40);
  // (640 - 390) / 2 = 125, so columns 125 to 514; rows 40 and 41 are white and row 42 untouched.
  EXPECT_EQ(ChangedColumns(0), std::make_pair(125, 514));
  EXPECT_EQ(Pixel(125, 40), 255);
  EXPECT_EQ(Pixel(125, 41), 255);
  EXPECT_EQ(Pixel(125, 42), 0);

  Fill(0);
  PutBitmapCentered(1001, 40);  // missing: nothing
  EXPECT_EQ(ChangedColumns(0), std::make_pair(-1, -1));
}

}  // namespace
