/*
 * Measuring and drawing helpers over gCanvas for C strings, counted strings (a length byte, then
 * that many characters), numbers, string resources and bitmaps. Sizes come from the canvas, and
 * centring uses CenteredX on kFrameWidth. Counted strings are drawn directly from their
 * characters, or copied into a 256-byte text buffer with CountedToText when they must be measured
 * or centred. Every function reads gCanvas, so it must be set before any of them runs.
 */
#include "frontend/text.h"

#include <cstring>

#include "display/screen.h"

namespace {

// Left edge that centres `width` pixels on the frame; on the 640-pixel frame a 200-pixel string
// starts at 220.
int32_t CenteredX(int32_t width) { return (kFrameWidth - width) / 2; }

}  // namespace

int32_t TextAscent() {
  int32_t ascent = 0;
  gCanvas->GetFontMetrics(nullptr, &ascent);
  return ascent;
}

// Height minus ascent: a font 12 high with ascent 9 gives a descent of 3.
int32_t TextDescent() {
  int32_t height = 0, ascent = 0;
  gCanvas->GetFontMetrics(&height, &ascent);
  return height - ascent;
}

int32_t TextWidth(const char* text) {
  int32_t width = 0;
  gCanvas->MeasureString(text, &width);
  return width;
}

int32_t CharWidth(char c) {
  const char text[2] = {c, 0};
  return TextWidth(text);
}

int32_t CountedWidth(const CountedString* text) {
  char buffer[256];
  CountedToText(text, buffer);
  return TextWidth(buffer);
}

// Trailing spaces are left out by lowering the length byte to the last non-space position,
// measuring, then restoring it, so the caller's string ends unchanged. An all-space string
// measures its first character.
int32_t TrimmedWidth(CountedString* text) {
  const uint8_t length = text[0];
  uint8_t position = length;
  while (position > 1 && text[position] == ' ') --position;
  text[0] = position;
  const int32_t width = CountedWidth(text);
  text[0] = length;
  return width;
}

void PutText(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t opaque) {
  gCanvas->DrawString(x, y, text, colour, opaque ? 1 : 0);
}

void PutCounted(const CountedString* text, int32_t x, int32_t y, uint8_t colour,
                int32_t opaque) {
  // Exactly text[0] characters from text + 1 are drawn, so no terminator is needed.
  gCanvas->DrawChars(x, y, reinterpret_cast<const char*>(text + 1), text[0], colour,
                     opaque ? 1 : 0);
}

void PutNumber(int32_t value, int32_t x, int32_t y, uint8_t colour) {
  CountedString digits[256];
  NumberToCounted(value, digits);
  PutCounted(digits, x, y, colour, 1);
}

void PutTextCentered(const char* text, int32_t y, uint8_t colour) {
  int32_t width = 0;
  gCanvas->MeasureString(text, &width);
  PutText(text, CenteredX(width), y, colour, 0);
}

void PutCountedCentered(const CountedString* text, int32_t y, uint8_t colour) {
  char buffer[256];
  CountedToText(text, buffer);
  PutTextCentered(buffer, y, colour);
}

void PutStringCentered(uint32_t id, int32_t y, uint8_t colour) {
  char buffer[256];
  LoadGameString(id, buffer, sizeof buffer);
  PutTextCentered(buffer, y, colour);
}

void PutBitmapCentered(int32_t id, int32_t top) {
  Rect size;
  // A bitmap the canvas cannot size is skipped without drawing.
  if (Failed(gCanvas->GetBitmapSize(id, &size))) return;
  gCanvas->DrawBitmap(id, CenteredX(size.right - size.left), top);
}

void PutFrame(const Rect& rect, uint8_t colour) { gCanvas->FrameBox(&rect, colour); }
