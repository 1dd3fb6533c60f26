/*
 * Exercises gCanvas drawing on the DisplayWorld fixture's 640 x 480 back buffer: glyph cells with
 * and without an opaque background, text measurement, lines, boxes and bitmaps served from an
 * in-memory resource table. Each test fills the frame with a known background value, draws, then
 * reads the buffer back through Pixel or Changed, which report what differs from that background.
 * ServeBitmaps keeps its own copies of the bitmap bytes and the table that points into them, so
 * both stay valid until DisplayWorld's TearDown removes the override.
 */
#include <gtest/gtest.h>

#include "display_world.h"

namespace {

using fixtures::BuildDibFromRows;

class Canvas : public world::DisplayWorld {
 protected:
  // Serves `bitmaps` as the only resources, ids from 1000.
  void ServeBitmaps(std::vector<std::vector<uint8_t>> bitmaps) {
    // The table entries point into these vectors, so they are kept in a member that lives as long
    // as the fixture.
    bitmaps_ = std::move(bitmaps);
    table_.clear();
    for (size_t i = 0; i < bitmaps_.size(); ++i) {
      // Ids follow the vector order: with four bitmaps the ids are 1000 to 1003, so 1004 is
      // absent.
      table_.push_back(ResourceEntry{"BITMAP", uint16_t(1000 + i), bitmaps_[i].data(),
                                     uint32_t(bitmaps_[i].size())});
    }
    // Passed only after the loop, because push_back may reallocate table_ and move its data.
    OverrideResourceTable(table_.data(), table_.size());
  }
  // Pixels that differ from `background`, as (x, y) pairs.
  std::vector<std::pair<int, int>> Changed(uint8_t background) {
    std::vector<std::pair<int, int>> out;
    // One Frame call locks and copies the buffer once, and the row-major scan returns pixels
    // sorted by row and then column.
    const auto f = Frame();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (f[y * 640 + x] != background) out.push_back({x, y});
    return out;
  }

 private:
  std::vector<std::vector<uint8_t>> bitmaps_;
  std::vector<ResourceEntry> table_;
};

// With ascent 9 and height 12, a string drawn at y 100 has its cell on rows 91 to 102, and "A" at
// x 10 covers columns 10 to 15. The checked window reaches past the cell on every side so that
// stray writes show.
TEST_F(Canvas, GlyphCellOpaqueAndNot) {
  const auto font = fixtures::TestFontShape();
  for (int opaque : {0, 1}) {
    Fill(7);
    ASSERT_EQ(gCanvas->DrawString(10, 100, "A", 101, opaque), S_OK);
    for (int y = 88; y < 106; ++y) {
      for (int x = 6; x < 20; ++x) {
        const bool inCell = x >= 10 && x < 16 && y >= 91 && y <= 102;
        const bool ink = inCell && font.ink('A', x - 10, y - 91);
        // Inked pixels take the ink value 101 in both modes. The rest of the cell turns 0 only
        // when opaque, and everything outside the cell keeps the background 7.
        const uint8_t want = ink ? 101 : (inCell && opaque ? 0 : 7);
        ASSERT_EQ(Pixel(x, y), want) << "opaque " << opaque << " at " << x << "," << y;
      }
    }
  }
  // The ink of A spans rows 93 to 99.
  EXPECT_EQ(Pixel(12, 93), 101);
  EXPECT_EQ(Pixel(10, 99), 101);
}

// "MW" measures 18 as the sum of its glyph widths in the test font, and the empty string measures
// 0. Glyph 0 has width 0.
TEST_F(Canvas, TextMetricsAndBlankGlyphs) {
  int32_t w = -1;
  gCanvas->MeasureString("MW", &w);
  EXPECT_EQ(w, 18);
  gCanvas->MeasureString("", &w);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(gCanvas->GetGlyphWidth(0), 0);
  EXPECT_EQ(gCanvas->GetGlyphWidth('I'), 3);
  int32_t height = 0, ascent = 0;
  gCanvas->GetFontMetrics(&height, &ascent);
  EXPECT_EQ(height, 12);
  EXPECT_EQ(ascent, 9);
  // Null outputs are accepted and still give S_OK.
  EXPECT_EQ(gCanvas->GetFontMetrics(nullptr, nullptr), S_OK);

  // A glyph with no ink draws nothing unless opaque; the counted form stops
  // at its length.
  Fill(7);
  // The count of 2 limits the call to two of the three "B"s.
  gCanvas->DrawChars(0, 20, "BBB", 2, 50, 0);
  EXPECT_TRUE(Changed(7).empty());
  gCanvas->DrawChars(0, 20, "BBB", 2, 50, 1);
  // 144 pixels is 12 rows by 12 columns, the width of two "B" cells, so the opaque run stops at
  // the count.
  EXPECT_EQ(Changed(7).size(), 12u * 12u);
}

// Once the font is destroyed, drawing fails without touching the frame, and measuring gives 0. The
// lock depth back at 0 shows that the failing call leaves no lock held.
TEST_F(Canvas, DrawCharsWithoutAFontFails) {
  device->DestroyFont();
  Fill(7);
  EXPECT_EQ(gCanvas->DrawString(10, 100, "A", 101, 1), E_FAIL);
  EXPECT_TRUE(Changed(7).empty());
  EXPECT_EQ(device->lockDepth, 0);
  int32_t w = -1;
  gCanvas->MeasureString("MW", &w);
  EXPECT_EQ(w, 0);
}

// The end point is never drawn. Horizontal and vertical lines that run leftward or upward draw
// nothing at all. A sloped line from (4,4) to (0,0) still draws its start, (4,4), and leaves out
// (0,0).
TEST_F(Canvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;  // in row order
  };
  const Case cases[] = {
      {5, 5, 5, 5, {}},
      {5, 5, 9, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}},
      {10, 3, 2, 3, {}},
      {3, 2, 3, 5, {{3, 2}, {3, 3}, {3, 4}}},
      {3, 5, 3, 2, {}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {4, 4, 0, 0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
  };
  for (const Case& c : cases) {
    Fill(0);
    ASSERT_EQ(gCanvas->DrawLine(c.x1, c.y1, c.x2, c.y2, 9), S_OK);
    std::vector<std::pair<int, int>> got = Changed(0);
    std::vector<std::pair<int, int>> want = c.pixels;
    // Sorting by row and then column puts the expected pixels in the order Changed scans, so the
    // two vectors compare directly.
    std::sort(want.begin(), want.end(),
              [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(got, want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// Right and bottom are exclusive, so {0,0,4,3} frames columns 0 to 3 and rows 0 to 2. That outline
// is 4 + 4 + 1 + 1 = 10 pixels, with the interior (1,1) and (2,1) left untouched.
TEST_F(Canvas, BoxesFramedAndFilled) {
  Fill(0);
  const Rect small{0, 0, 4, 3};
  EXPECT_EQ(gCanvas->FrameBox(&small, 9), S_OK);
  const auto changed = Changed(0);
  EXPECT_EQ(changed.size(), 10u);
  EXPECT_EQ(Pixel(1, 1), 0);
  EXPECT_EQ(Pixel(2, 1), 0);
  EXPECT_EQ(Pixel(3, 2), 9);
  EXPECT_EQ(Pixel(4, 0), 0);

  Fill(0);
  // {10,20,13,22} fills 3 columns by 2 rows, which is 6 pixels.
  const Rect box{10, 20, 13, 22};
  EXPECT_EQ(gCanvas->FillBox(&box, 4), S_OK);
  EXPECT_EQ(Changed(0).size(), 6u);
  EXPECT_EQ(Pixel(12, 21), 4);
}

TEST_F(Canvas, BitmapsDrawWithTheNearestFrameValues) {
  // Black, full red, a dark red just off CLUT 92, white, and a blue.
  const std::vector<fixtures::DibColourSpec> colours = {
      {0, 0, 0}, {255, 0, 0}, {0x7F, 0, 0}, {255, 255, 255}, {0, 0, 0xF0}};
  ServeBitmaps({BuildDibFromRows({{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}}, colours)});
  // The -1 values would show if a successful call left the rectangle unwritten.
  Rect size{-1, -1, -1, -1};
  EXPECT_EQ(gCanvas->GetBitmapSize(1000, &size), S_OK);
  EXPECT_EQ(size, (Rect{0, 0, 5, 2}));

  Fill(7);
  ASSERT_EQ(gCanvas->DrawBitmap(1000, 20, 30), S_OK);
  // FF0000 is CLUT 10 (its first red, frame 19); 7F0000 is nearest 7D0000
  // (CLUT 92, frame 101); 0000F0 nearest 0000EE (CLUT 61, frame 70).
  const std::vector<uint8_t> top = {0, 19, 101, 255, 70};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(Pixel(20 + x, 30), top[x]) << x;
    // The second row holds the first row reversed, so column 24 - x of row 31 must match column x
    // of row 30.
    EXPECT_EQ(Pixel(24 - x, 31), top[x]) << x;
  }
  // 10 is the whole 5 x 2 bitmap. Every colour used maps to a frame value other than the
  // background 7.
  EXPECT_EQ(Changed(7).size(), 10u);
}

// ServeBitmaps gives ids in vector order: good is 1000, badHeader 1001, runPastTheEnd 1002 and cut
// 1003. Id 1004 does not exist. The good bitmap is never drawn here.
TEST_F(Canvas, MissingOrDamagedBitmapsDrawNothing) {
  auto good = BuildDibFromRows({{1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {255, 0, 0}});
  auto badHeader = good;
  badHeader[14] = 8;  // bits per pixel
  auto runPastTheEnd = good;
  // The pixel data starts after the 40-byte header and the 16-entry, 4-byte colour table, so this
  // byte is the count of the first run.
  runPastTheEnd[40 + 64] = 9;  // a run of 9 in a row of 3
  auto cut = good;
  // Dropping 4 bytes cuts off the tail of the pixel data.
  cut.resize(cut.size() - 4);
  ServeBitmaps({good, badHeader, runPastTheEnd, cut});

  Fill(7);
  EXPECT_EQ(gCanvas->DrawBitmap(1001, 0, 0), E_FAIL);
  EXPECT_EQ(gCanvas->DrawBitmap(1002, 0, 0), E_FAIL);
  EXPECT_EQ(gCanvas->DrawBitmap(1003, 0, 0), E_FAIL);
  EXPECT_EQ(gCanvas->DrawBitmap(1004, 0, 0), E_FAIL);  // missing
  EXPECT_TRUE(Changed(7).empty());
  Rect size{1, 2, 3, 4};
  // A missing id still returns S_OK from GetBitmapSize, but the output is not written.
  EXPECT_EQ(gCanvas->GetBitmapSize(1004, &size), S_OK);
  EXPECT_EQ(size, (Rect{1, 2, 3, 4}));  // left as it was
  // No failed draw may leave the back buffer locked.
  EXPECT_EQ(device->lockDepth, 0);
}

}  // namespace
