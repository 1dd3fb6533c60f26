/*
 * Lays out a TEXT resource word by word: ShowTextScreen loads the bytes, hands them to
 * DrawTextScreen and frees them afterwards. Drawing alternates between one word and the separators
 * that follow it. A word that would pass rightLimit moves whole to the next line, a line feed
 * starts a new line, and '|' plus one byte changes the colour for everything after it.
 */
#include "frontend/text_screen.h"

#include <cstring>

#include "base/game_utils.h"
#include "display/screen.h"
#include "frontend/text.h"

namespace {

constexpr uint8_t kColourMark = '|';
constexpr uint8_t kFirstColour = 67;
// A word is cut after this many characters.
constexpr int32_t kLongestWord = 70;

// Any control character counts as blank, not only the space.
bool IsBlank(uint8_t c) { return c <= ' '; }

}  // namespace

void DrawTextScreen(const uint8_t* text, uint32_t length, int32_t left, int32_t firstBaseline,
                    int32_t lineGap, int32_t rightLimit) {
  int32_t widths[256];
  // Glyph widths are read once per call, so the measuring loops never query the canvas per
  // character.
  for (int32_t c = 0; c < 256; ++c) widths[c] = gCanvas->GetGlyphWidth(static_cast<uint8_t>(c));
  const int32_t lineStep = lineGap + TextAscent();
  int32_t x = left;
  int32_t y = firstBaseline;
  uint8_t colour = kFirstColour;
  uint32_t position = 0;
  while (position < length) {
    // A word: drawn whole, where its first character falls after any wrap.
    const uint32_t start = position;
    int32_t n = 0;
    int32_t w = x;
    while (position < length && !IsBlank(text[position]) && n < kLongestWord &&
           text[position] != kColourMark) {
      w += widths[text[position]];
      // The word is only measured here and drawn afterwards, so a wrap moves all of it to the
      // start of the next line.
      if (w > rightLimit) {
        y += lineStep;
        x = left;
        w = 0;
      }
      ++position;
      ++n;
    }
    CountedString word[256];
    word[0] = static_cast<uint8_t>(n);
    std::memcpy(word + 1, text + start, size_t(n));
    PutCounted(word, x, y, colour, 0);
    for (int32_t i = 0; i < n; ++i) x += widths[text[start + i]];

    // The separators after it: blanks, line feeds and colour codes.
    bool moreBlanks = false;
    do {
      if (position >= length) break;
      const uint8_t c = text[position];
      // Looks one byte ahead: the separator run goes on only while the next byte is blank, so
      // after '|' the colour byte itself ends the run.
      moreBlanks = position + 1 < length && IsBlank(text[position + 1]);
      if (c == '\n') {
        y += lineStep;
        x = left;
      } else if (c == kColourMark) {
        if (++position >= length) break;
        // The colour is the byte plus 16: '3' (51) gives 67, the starting colour.
        colour = static_cast<uint8_t>(text[position] + 16);
      } else {
        x += widths[' '];
      }
      ++position;
    } while (moreBlanks && position < length);
  }
}

Status ShowTextScreen(uint32_t id, int32_t left, int32_t firstBaseline, int32_t lineGap,
                      int32_t rightLimit) {
  uint8_t* text = nullptr;
  uint32_t length = 0;
  // On failure nothing is drawn and the status is passed back.
  const Status status = LoadResourceBytes(kTypeTEXT, id, &text, &length);
  if (Failed(status)) return status;
  DrawTextScreen(text, length, left, firstBaseline, lineGap, rightLimit);
  FreeResourceBytes(text);
  return S_OK;
}
