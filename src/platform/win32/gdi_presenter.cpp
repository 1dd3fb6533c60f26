/*
 * Paints the 8-bit virtual screen into a window device context through StretchDIBits. It remembers
 * the palette version, the shown area, the picture placement and the window size, so it can tell
 * when only changed rows need sending. Draw and DrawStretched both begin with TakePalette, then
 * either repaint everything (black bars plus the full picture) or, at whole-number scale, blit
 * only the runs of changed rows. Every draw ends with ClearDirty, so the next one sees only later
 * changes. Invalidate or any change of placement forces a whole repaint.
 */
#include "platform/win32/gdi_presenter.h"

#include <algorithm>

namespace platform::win32 {

namespace {
// Clean rows between two changed ones that are sent along rather than
// starting another copy.
constexpr int32_t kRowGap = 8;
}  // namespace

// Nothing is rebuilt while the version matches the last one taken. The all-ones starting version
// means a first call rebuilds unless the screen's own version also has every bit set. A new
// palette marks the whole picture due, since any pixel may now show another colour.
void GdiPresenter::TakePalette(const ScreenState& screen) {
  if (screen.paletteVersion == paletteVersion_) return;
  paletteVersion_ = screen.paletteVersion;
  uint8_t rgba[256 * 4];
  // A null palette is passed on to BuildSlotColours as null.
  BuildSlotColours(screen.palette ? screen.palette->Entries() : nullptr, rgba);
  // Slot bytes are read as red, green, blue and stored swapped, since RGBQUAD holds blue first.
  // For example, slot 3 takes blue from rgba[14], green from rgba[13] and red from rgba[12].
  for (int i = 0; i < 256; ++i)
    info_.colours[i] = RGBQUAD{rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4], 0};
  whole_ = true;
}

// Rows of the screen (as wide as `rows`) onto the window: the bitmap handed
// over starts at the first of them, so its rows count from there.
void GdiPresenter::Blit(HDC dc, const ScreenState& screen, const Rect& rows, int32_t dx,
                        int32_t dy, int32_t dw, int32_t dh) {
  // The header is rewritten on every blit because its height follows the rows being sent.
  info_.header.biSize = sizeof info_.header;
  info_.header.biWidth = screen.width;
  // A negative height makes the bitmap top-down, so a band of 5 rows gives -5 and its first row in
  // memory is the top one.
  info_.header.biHeight = -rows.Height();
  info_.header.biPlanes = 1;
  info_.header.biBitCount = 8;
  info_.header.biCompression = BI_RGB;
  info_.header.biClrUsed = 256;
  // The bits begin at row rows.top, for example 3200 bytes in for rows.top 10 on a screen 320
  // wide. Columns are picked by the source x of StretchDIBits instead, so the row length stays the
  // full screen width.
  const uint8_t* bits = screen.pixels.data() + static_cast<size_t>(rows.top) * screen.width;
  // The source y is 0 because the handed bitmap already starts at rows.top; the band is stretched
  // to dw by dh at (dx, dy).
  StretchDIBits(dc, dx, dy, dw, dh, rows.left, 0, rows.Width(), rows.Height(), bits,
                reinterpret_cast<const BITMAPINFO*>(&info_), DIB_RGB_COLORS, SRCCOPY);
}

// Bands are drawn full width above and below the picture, and left and right only within its rows,
// so no corner is filled twice. An empty picture blackens the whole window. Bands with no width or
// height are skipped, so a picture at y 0 gets no top band.
void GdiPresenter::Bars(HDC dc, const Viewport& picture, int32_t windowWidth,
                        int32_t windowHeight) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  auto bar = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) return;
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, black);
  };
  if (picture.width <= 0 || picture.height <= 0) {
    bar(0, 0, windowWidth, windowHeight);
    return;
  }
  const int32_t right = picture.x + picture.width, bottom = picture.y + picture.height;
  bar(0, 0, windowWidth, picture.y);
  bar(0, bottom, windowWidth, windowHeight);
  bar(0, picture.y, picture.x, bottom);
  bar(right, picture.y, windowWidth, bottom);
}

void GdiPresenter::Draw(HDC dc, ScreenState& screen, const Rect& source, int32_t n, int32_t x,
                        int32_t y, int32_t windowWidth, int32_t windowHeight) {
  // A scale below 1 counts as 1, so picture sizes never become zero or negative.
  n = std::max(n, 1);
  TakePalette(screen);
  // What was never written is black: only the rest is copied.
  const Rect shown = Intersect(Intersect(screen.content, source), {0, 0, screen.width, screen.height});
  Viewport picture;
  // The picture is offset by where shown sits within source, times n. For example, with n 2, x 10
  // and shown.left 4 past source.left, it lands at x 18. An empty shown leaves a
  // default-constructed Viewport.
  if (!IsEmpty(shown))
    picture = {x + (shown.left - source.left) * n, y + (shown.top - source.top) * n,
               shown.Width() * n, shown.Height() * n};
  // A moved picture or a resized window would leave old pixels where black belongs, so everything
  // is repainted.
  if (shown != shown_ || picture != picture_ || windowWidth != windowWidth_ ||
      windowHeight != windowHeight_)
    whole_ = true;
  // Kept for the comparison on the next draw.
  shown_ = shown;
  picture_ = picture;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  // COLORONCOLOR copies pixels without blending palette colours, matching the whole-number
  // scaling.
  SetStretchBltMode(dc, COLORONCOLOR);
  if (whole_) {
    Bars(dc, picture, windowWidth, windowHeight);
    if (!IsEmpty(shown)) Blit(dc, screen, shown, picture.x, picture.y, picture.width, picture.height);
    whole_ = false;
  } else if (!IsEmpty(shown)) {
    // ChangedRuns fills runs_ with bands of changed rows inside shown, allowing up to kRowGap
    // clean rows inside a band. runs_ is reused between calls for its storage.
    ChangedRuns(screen, shown, kRowGap, &runs_);
    // Each band is placed relative to shown, so a band 3 rows below shown.top at n 2 lands 6
    // window rows below picture.y.
    for (const Rect& r : runs_)
      Blit(dc, screen, r, picture.x + (r.left - shown.left) * n, picture.y + (r.top - shown.top) * n,
           r.Width() * n, r.Height() * n);
  }
  // Clearing the dirty marks here means the next incremental draw sends only rows changed after
  // this one.
  screen.ClearDirty();
}

void GdiPresenter::DrawStretched(HDC dc, ScreenState& screen, const Viewport& view,
                                 int32_t windowWidth, int32_t windowHeight) {
  // shown_ is emptied below, so a later Draw with any visible area counts as a change and repaints
  // whole.
  TakePalette(screen);
  if (view != picture_ || windowWidth != windowWidth_ || windowHeight != windowHeight_) whole_ = true;
  picture_ = view;
  shown_ = Rect{};
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  if (whole_) Bars(dc, view, windowWidth, windowHeight);
  whole_ = false;
  // HALFTONE averages source pixels for smooth scaling, and the brush origin is set right after
  // choosing it.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  // The whole screen is blitted on every call, with no changed-row tracking; a screen of zero size
  // sends nothing.
  if (screen.width > 0 && screen.height > 0)
    Blit(dc, screen, Rect{0, 0, screen.width, screen.height}, view.x, view.y, view.width,
         view.height);
  screen.ClearDirty();
}

}  // namespace platform::win32
