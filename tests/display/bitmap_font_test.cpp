/*
 * Tests loading a BitmapFont from a stream built by the fixtures. The stream holds an 8-byte
 * header with the height and ascent, 256 width bytes, then bit-packed glyph pictures. These are
 * expanded to one byte per pixel (0xFF for ink, 0x00 for none) and laid out one after another in a
 * shared pixel store. Glyphs without width or bits get null pixels, and a short or failing stream
 * stops loading at the point it reached. Every test destroys its fonts and checks that no
 * allocator blocks remain.
 */
#include "display/bitmap_font.h"

#include <gtest/gtest.h>

#include "support/display_fixtures.h"

namespace {

using fixtures::BuildFont;
using fixtures::MakeStream;
using fixtures::TestFontShape;
using fixtures::TestMalloc;

TEST(BitmapFont, LoadsMetricsWidthsAndExpandedGlyphs) {
  TestMalloc heap;
  BitmapFont* font = CreateBitmapFont(&heap);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->colour, 255);
  auto* stream = MakeStream(BuildFont(TestFontShape()));
  LoadBitmapFont(font, stream);
  stream->Release();

  EXPECT_EQ(font->height, 12);
  EXPECT_EQ(font->ascent, 9);
  EXPECT_EQ(font->glyphs['M'].width, 9);
  // The byte size is width times height: 9 * 12 = 108.
  EXPECT_EQ(font->glyphs['M'].byteSize, 108);
  EXPECT_EQ(font->glyphs[0].width, 0);
  EXPECT_EQ(font->glyphs[0].pixels, nullptr);
  EXPECT_EQ(font->glyphs[200].pixels, nullptr);
  const Glyph& a = font->glyphs['A'];
  ASSERT_NE(a.pixels, nullptr);
  // Row 2 of A: ink only in column 2; row 6 the bar across columns 0..4.
  EXPECT_EQ(a.pixels[2 * 6 + 2], 0xFF);
  EXPECT_EQ(a.pixels[2 * 6 + 1], 0x00);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(a.pixels[6 * 6 + c], 0xFF);
  EXPECT_EQ(a.pixels[6 * 6 + 5], 0x00);
  // Glyphs follow one another in the store.
  EXPECT_EQ(font->glyphs['B'].pixels, a.pixels + 72);

  DestroyBitmapFont(font);
  EXPECT_EQ(heap.live, 0);
  EXPECT_EQ(heap.refs, 1u);
}

TEST(BitmapFont, GlyphsBeyondTheBitCountGetNoPicture) {
  TestMalloc heap;
  BitmapFont* font = CreateBitmapFont(&heap);
  // Announce 100 bits fewer than the glyphs need: the last glyphs (126 and
  // 127, 72 bits each) cannot be given pixels that lie inside the store.
  auto* stream = MakeStream(BuildFont(TestFontShape(), -100));
  LoadBitmapFont(font, stream);
  stream->Release();
  EXPECT_NE(font->glyphs[125].pixels, nullptr);
  EXPECT_EQ(font->glyphs[126].pixels, nullptr);
  EXPECT_EQ(font->glyphs[127].pixels, nullptr);
  EXPECT_EQ(font->glyphs[127].width, 6);
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = font->glyphs[c];
    if (!g.pixels) continue;
    // Every glyph that does get pixels must end within pixelStore + pixelStoreSize.
    EXPECT_LE(g.pixels + g.width * font->height, font->pixelStore + font->pixelStoreSize) << c;
  }
  DestroyBitmapFont(font);
  EXPECT_EQ(heap.live, 0);
}

TEST(BitmapFont, ShortOrFailingStreamsLeaveWhatWasRead) {
  TestMalloc heap;
  auto bytes = BuildFont(TestFontShape());
  struct Case {
    const char* what;
    size_t keep;
    bool failReads;
    uint8_t height;
    uint8_t widthOfM;
  };
  // The 5 bytes in the first case are too few for the header. The 8 bytes in the second give the
  // height only. 264 bytes is the header plus 256 widths. Even one byte short in the bits leaves A
  // without pixels, and failing reads leave everything at zero.
  const Case cases[] = {
      {"no header", 5, false, 0, 0},
      {"header only", 8, false, 12, 0},
      {"widths but no bits", 264, false, 12, 9},
      {"bits cut short", bytes.size() - 1, false, 12, 9},
      {"reads fail", bytes.size(), true, 0, 0},
  };
  for (const Case& c : cases) {
    BitmapFont* font = CreateBitmapFont(&heap);
    auto* stream = MakeStream(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.keep));
    if (c.failReads) stream->FailReads();
    LoadBitmapFont(font, stream);
    stream->Release();
    EXPECT_EQ(font->height, c.height) << c.what;
    EXPECT_EQ(font->glyphs['M'].width, c.widthOfM) << c.what;
    EXPECT_EQ(font->glyphs['A'].pixels, nullptr) << c.what;
    DestroyBitmapFont(font);
  }
  EXPECT_EQ(heap.live, 0);
}

}  // namespace
