// Everything is cut to the 640 x 480 back buffer: nothing is written beside
// it (a write past a row's end would show on the next row; past the buffer,
// the sanitizers see it), and every sprite square drawn is erased again.
#include <gtest/gtest.h>

#include <functional>

#include "display_world.h"

namespace {

// A 16-pixel sprite bank takes 256 bytes and an 8-pixel bank 64, one byte per pixel for a single
// square sprite each. Bitmap 1000 is served from the fixture's own bytes.
class Clipping : public world::DisplayWorld {
 protected:
  void SetUp() override {
    DisplayWorld::SetUp();
    LoadBank(16, std::vector<uint8_t>(256, 4));  // opaque, frame value 13
    LoadBank(8, std::vector<uint8_t>(64, 5));    // frame value 14
    // The entry points into bitmap_, a member that outlives the table until TearDown clears the
    // override.
    table_ = {ResourceEntry{"BITMAP", 1000, bitmap_.data(), uint32_t(bitmap_.size())}};
    OverrideResourceTable(table_.data(), table_.size());
  }

  // Checks that after `draw` on a frame of 3s exactly the pixels for which
  // `inside` holds have changed.
  void ExpectOnly(const char* what, const std::function<void()>& draw,
                  const std::function<bool(int, int)>& inside) {
    // Every draw must use values other than 3, or a changed pixel would read as untouched.
    Fill(3);
    draw();
    const auto f = Frame();
    int wrong = 0;
    // Reporting stops after five wrong pixels, so one bad case cannot flood the output.
    for (int y = 0; y < 480 && wrong < 5; ++y) {
      for (int x = 0; x < 640 && wrong < 5; ++x) {
        // Fails both ways: when a pixel outside the expected area changed, and when one inside it
        // kept 3.
        if ((f[y * 640 + x] != 3) != inside(x, y)) {
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << int(f[y * 640 + x]);
          ++wrong;
        }
      }
    }
  }

  // A 20 x 10 bitmap of full red.
  std::vector<uint8_t> bitmap_ = fixtures::BuildDibFromRows(
      std::vector<std::vector<uint8_t>>(10, std::vector<uint8_t>(20, 1)),
      {{0, 0, 0}, {255, 0, 0}});
  std::vector<ResourceEntry> table_;
};

auto InBox(int left, int top, int right, int bottom) {
  // Right and bottom are exclusive, as in Rect.
  return [=](int x, int y) { return x >= left && x < right && y >= top && y < bottom; };
}

TEST_F(Clipping, SpritesAtEveryEdgeAreCutAndFullyErased) {
  struct Case {
    int x, y, size;
  };
  const Case cases[] = {
      {-8, 100, 16}, {632, 100, 16}, {640, 100, 16}, {100, -8, 16},     {100, 472, 16},
      {-8, -8, 16},  {636, 476, 16}, {-4, 476, 8},   {700, 900, 16},    {-16, -16, 16},
      {636, 0, 8},   {0, 479, 8},    {INT32_MAX - 4, 10, 16}, {INT32_MIN, INT32_MIN, 16},
  };
  for (const Case& c : cases) {
    const std::string what = "sprite " + std::to_string(c.size) + " at " + std::to_string(c.x) +
                             "," + std::to_string(c.y);
    // The bounds are computed in 64 bits because c.x + size overflows int for the INT32_MAX - 4
    // case. For INT32_MIN both bounds stay negative, so nothing is expected inside.
    const int64_t right = int64_t(c.x) + c.size, bottom = int64_t(c.y) + c.size;
    auto inside = [&](int x, int y) {
      return x >= c.x && x < right && y >= c.y && y < bottom;
    };
    ExpectOnly(what.c_str(), [&] { gSpriteBank->DrawSprite(c.x, c.y, 0, c.size); }, inside);
    // The dirty list is emptied first, so the rectangles checked below come only from
    // EraseSprites.
    gPresenter->DiscardDirtyRects(0);
    gSpriteBank->EraseSprites();
    const auto f = Frame();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(f[y * 640 + x], inside(x, y) ? 0 : 3) << what << " erased at " << x << "," << y;
    for (int i = 0; i < device->dirty.count; ++i) {
      const Rect& r = device->dirty.rects[i];
      // Each dirty rectangle the erase adds must already be cut to the 640 x 480 buffer.
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 640 && r.bottom <= 480) << what;
    }
  }
}

TEST_F(Clipping, CanvasOperationsStayInsideTheFrame) {
  ExpectOnly("pixel left", [] { gCanvas->PutPixel(-1, 5, 9); }, [](int, int) { return false; });
  ExpectOnly("pixel right", [] { gCanvas->PutPixel(640, 5, 9); }, [](int, int) { return false; });
  ExpectOnly("pixel below", [] { gCanvas->PutPixel(5, 480, 9); }, [](int, int) { return false; });
  // (639,479) is the last pixel in the buffer and the only one changed.
  ExpectOnly("pixel corner", [] { gCanvas->PutPixel(639, 479, 9); }, InBox(639, 479, 640, 480));

  // Clipping keeps columns 0 to 639 on row 10. The end point at 700 is left out in any case.
  ExpectOnly("horizontal line across", [] { gCanvas->DrawLine(-50, 10, 700, 10, 9); },
             InBox(0, 10, 640, 11));
  ExpectOnly("horizontal line above", [] { gCanvas->DrawLine(0, -1, 640, -1, 9); },
             [](int, int) { return false; });
  // Only rows 470 to 479 of the last column remain on screen.
  ExpectOnly("vertical line down", [] { gCanvas->DrawLine(639, 470, 639, 9000, 9); },
             InBox(639, 470, 640, 480));
  ExpectOnly("vertical line beside", [] { gCanvas->DrawLine(640, 0, 640, 480, 9); },
             [](int, int) { return false; });
  // The line reaches the frame at (0,0) and, with its end point left out, stops at (9,9).
  ExpectOnly("sloped line through the corner", [] { gCanvas->DrawLine(-10, -10, 10, 10, 9); },
             [](int x, int y) { return x == y && x >= 0 && x < 10; });
  // The full-range diagonal must cut to exactly x == y inside the frame, which is rows 0 to 479.
  ExpectOnly("sloped line from far away",
             [] { gCanvas->DrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 9); },
             [](int x, int y) { return x == y; });

  ExpectOnly("filled box over the corner", [] {
    const Rect r{630, 470, 650, 490};
    gCanvas->FillBox(&r, 9);
  }, InBox(630, 470, 640, 480));
  // Only the top edge on row 470 and the left edge on column 630 are on screen. The right edge on
  // 649 and the bottom edge on 489 fall outside.
  ExpectOnly("framed box over the corner", [] {
    const Rect r{630, 470, 650, 490};
    gCanvas->FrameBox(&r, 9);
  }, [](int x, int y) { return (y == 470 && x >= 630) || (x == 630 && y >= 470); });
  // All four edges lie one pixel beyond the buffer, so nothing changes.
  ExpectOnly("framed box around the frame", [] {
    const Rect r{-1, -1, 641, 481};
    gCanvas->FrameBox(&r, 9);
  }, [](int, int) { return false; });

  // Even with opaque 0 the whole cell is expected to change, so the test font's "#" inks every
  // pixel of its cell. The cells start on row 91, the baseline 100 minus ascent 9.
  ExpectOnly("glyphs off the right", [] { gCanvas->DrawString(636, 100, "##", 9, 0); },
             InBox(636, 91, 640, 103));
  // Three 6-wide cells from x -10 cover -10 to 7, of which columns 0 to 7 show.
  ExpectOnly("glyphs off the left", [] { gCanvas->DrawString(-10, 100, "###", 9, 0); },
             InBox(0, 91, 8, 103));
  // From baseline 5 the cell spans rows -4 to 7, so only rows 0 to 7 remain.
  ExpectOnly("glyphs off the top", [] { gCanvas->DrawString(0, 5, "#", 9, 1); },
             InBox(0, 0, 6, 8));
  // From baseline 478 the cell spans rows 469 to 480, and the buffer cuts it at 480.
  ExpectOnly("glyphs off the bottom", [] { gCanvas->DrawString(0, 478, "#", 9, 1); },
             InBox(0, 469, 6, 480));

  // Of the 20 columns starting at -15, columns 0 to 4 remain, over all 10 rows.
  ExpectOnly("bitmap off the left", [] { gCanvas->DrawBitmap(1000, -15, 0); }, InBox(0, 0, 5, 10));
  // Only 10 columns and 5 rows of the bitmap fit inside the buffer.
  ExpectOnly("bitmap off the bottom right", [] { gCanvas->DrawBitmap(1000, 630, 475); },
             InBox(630, 475, 640, 480));
  // The far position must neither wrap around into the frame nor fail in a way that writes.
  ExpectOnly("bitmap far away", [] { gCanvas->DrawBitmap(1000, INT32_MAX, INT32_MAX); },
             [](int, int) { return false; });
}

}  // namespace
