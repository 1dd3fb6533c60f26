/*
 * Checks how DrawTextScreen lays out text by swapping the global canvas for one that records each
 * run of characters drawn, with its position, colour and opaque flag. The fixture installs the
 * recorder before each test and puts the previous canvas back afterwards, so text drawn through
 * gCanvas reaches the recorder instead of a frame. Fixed glyph widths make every expected x a
 * simple sum. A last test checks that an unknown resource id fails without drawing anything.
 */
#include "frontend/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/headless/headless.h"
#include "runtime/runtime.h"

namespace {

// A canvas that records the text drawn through it; every glyph is 6 wide
// and the space 4, with the game font's ascent of 9.
class RecordingCanvas final : public ICanvas {
 public:
  // One recorded call; the defaulted equality lets a whole expected list be compared at once, so
  // order and count matter as well as content.
  struct Draw {
    std::string text;
    int32_t x, y;
    uint8_t colour;
    int32_t opaque;
    bool operator==(const Draw&) const = default;
  };
  std::vector<Draw> draws;

  // No other interface is offered, and both reference counts stay at 1 because the fixture owns
  // the recorder as a member.
  Status QueryInterface(const Guid&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Status Reserved3() override { return E_NOTIMPL; }
  Status Reserved4() override { return E_NOTIMPL; }
  Status PutPixel(int32_t, int32_t, uint8_t) override { return S_OK; }
  Status DrawLine(int32_t, int32_t, int32_t, int32_t, uint8_t) override { return S_OK; }
  Status DrawString(int32_t x, int32_t y, const char* text, uint8_t colour,
                    int32_t opaque) override {
    return DrawChars(x, y, text, int32_t(std::string(text).size()), colour, opaque);
  }
  Status DrawChars(int32_t x, int32_t y, const char* text, int32_t length, uint8_t colour,
                   int32_t opaque) override {
    // Zero-length runs are not recorded, so expected lists hold only runs with characters.
    if (length > 0) draws.push_back({std::string(text, size_t(length)), x, y, colour, opaque});
    return S_OK;
  }
  Status FillBox(const Rect*, uint8_t) override { return S_OK; }
  Status FrameBox(const Rect*, uint8_t) override { return S_OK; }
  Status SelectFont(const char*) override { return S_OK; }
  Status GetFontMetrics(int32_t* height, int32_t* ascent) override {
    if (height) *height = 12;
    if (ascent) *ascent = 9;
    return S_OK;
  }
  Status MeasureString(const char* text, int32_t* width) override {
    int32_t w = 0;
    for (const char* p = text; *p; ++p) w += GetGlyphWidth(uint8_t(*p));
    *width = w;
    return S_OK;
  }
  // Space is 4, bytes below 32 are 0 and all others 6, so "AB" measures 12 and "  " measures 8.
  int32_t GetGlyphWidth(uint8_t c) override { return c == ' ' ? 4 : c < 32 ? 0 : 6; }
  Status GetBitmapSize(int32_t, Rect*) override { return S_OK; }
  Status DrawBitmap(int32_t, int32_t, int32_t) override { return S_OK; }
};

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gCanvas;
    gCanvas = &canvas_;
  }
  void TearDown() override { gCanvas = saved_; }
  std::vector<RecordingCanvas::Draw> Layout(const std::string& text, int32_t rightLimit = 640) {
    // Clears earlier draws so only this call's runs are returned.
    canvas_.draws.clear();
    DrawTextScreen(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), 0, 10,
                   1, rightLimit);
    return canvas_.draws;
  }

  RecordingCanvas canvas_;
  ICanvas* saved_ = nullptr;
};

using Draws = std::vector<RecordingCanvas::Draw>;

TEST_F(TextScreen, LaysOutWordsLinesAndColours) {
  struct Case {
    const char* what;
    std::string text;
    int32_t rightLimit;
    Draws want;
  };
  // Colour codes map |0 to 64, |3 to 67 and |7 to 71, and text with no code draws in 67. In the
  // wrap case AAAA ends at 24, the space takes x to 28, and BBBB would end at 52, past 40, so it
  // starts the next line; CC then starts at 28 and ends exactly at 40, which does not wrap. A
  // trailing colour mark or trailing blanks and line break add no run.
  const Case cases[] = {
      {"heading then body colour", "|3INSTRUCTIONS|7\r\nX", 640,
       {{"INSTRUCTIONS", 0, 10, 67, 0}, {"X", 0, 20, 71, 0}}},
      {"a word that would end beyond the limit wraps", "AAAA BBBB CC", 40,
       {{"AAAA", 0, 10, 67, 0}, {"BBBB", 0, 20, 67, 0}, {"CC", 28, 20, 67, 0}}},
      {"two line breaks leave an empty line", "A\r\n\r\nB", 640,
       {{"A", 0, 10, 67, 0}, {"B", 0, 30, 67, 0}}},
      {"a colour code inside a line adds no space", "AB|0CD E", 640,
       {{"AB", 0, 10, 67, 0}, {"CD", 12, 10, 64, 0}, {"E", 28, 10, 64, 0}}},
      {"leading spaces indent by one space each", "A\r\n  B", 640,
       {{"A", 0, 10, 67, 0}, {"B", 8, 20, 67, 0}}},
      {"a colour mark at the very end", "A |", 640, {{"A", 0, 10, 67, 0}}},
      {"text ending in blanks", "A  \r\n", 640, {{"A", 0, 10, 67, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Layout(c.text, c.rightLimit), c.want) << c.what;
}

TEST_F(TextScreen, MissingResourceDrawsNothingAndFails) {
  std::string error;
  ASSERT_TRUE(platform::headless::Start(platform::Options{}, &error)) << error;
  // Resource lookup goes through the headless platform and the bootstrap, so both are started
  // before asking for id 65000.
  ASSERT_EQ(BootstrapInit(), S_OK);
  canvas_.draws.clear();
  EXPECT_TRUE(Failed(ShowTextScreen(65000, 0, 10, 1, 640)));
  EXPECT_TRUE(canvas_.draws.empty());
  BootstrapShutdown();
}

}  // namespace
