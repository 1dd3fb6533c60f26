// The nine interfaces of DisplayDevice, in slot order.
#pragma once

#include <cstdint>

#include "runtime/interfaces.h"

// The class the display registers with the runtime.
// {DBC20820-9590-11D0-A8E4-444553540000}
constexpr Guid CLSID_DisplayDevice = {0xDBC20820, 0x9590, 0x11D0,
                                      {0xA8, 0xE4, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// {CF3545C0-56C7-11D0-8419-00AA006150CA}
constexpr Guid IID_IFrameBuffer = {0xCF3545C0, 0x56C7, 0x11D0,
                                   {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {64BCAFE0-585B-11D0-8419-00AA006150CA}
constexpr Guid IID_ISpriteBank = {0x64BCAFE0, 0x585B, 0x11D0,
                                  {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {B4C45600-58E7-11D0-8419-00AA006150CA}
constexpr Guid IID_ICanvas = {0xB4C45600, 0x58E7, 0x11D0,
                              {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {4F07A2A0-7858-11D0-8419-00AA006150CA}
constexpr Guid IID_IPresenter = {0x4F07A2A0, 0x7858, 0x11D0,
                                 {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {A05F2440-BB72-11D0-A8E8-444553540000}
constexpr Guid IID_IMouse = {0xA05F2440, 0xBB72, 0x11D0,
                             {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {269D2AE0-BC34-11D0-A8E8-444553540000}
constexpr Guid IID_IPalette = {0x269D2AE0, 0xBC34, 0x11D0,
                               {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The trailing number on each method in these interfaces is its slot. Numbering starts at 3, after
// the slots inherited from IUnknown.
class IFrameBuffer : public IUnknown {
 public:
  virtual Status CreateBuffer(int32_t width, int32_t height, int32_t reserved) = 0;  // 3
  // The screen code passes null for width. It then uses rect.right as the byte length of a row and
  // rect.bottom as the row count.
  virtual Status GetSize(Rect* rect, int32_t* width) = 0;                            // 4
  // Hands out the pixel base and the row pitch. The code here pairs every successful Lock with one
  // Unlock, either through FrameBufferLock or directly in the sprite bank.
  virtual Status Lock(uint8_t** bits, int32_t* pitch) = 0;                           // 5
  virtual Status Unlock() = 0;                                                       // 6
};

class ISpriteBank : public IUnknown {
 public:
  // Size picks the 16- or 8-pixel bank, and any other size allocates nothing yet returns S_OK.
  // Capacity is the starting number of draw records, raised to at least 1.
  virtual Status AllocateBank(int32_t capacity, int32_t size) = 0;                     // 3
  // The stream holds size×size-byte sprites back to back. Bytes after the last whole sprite are
  // ignored.
  virtual Status LoadBank(IStream* stream, int32_t size) = 0;                          // 4
  // x and y are frame coordinates of the top-left corner. The drawn square is clipped to the frame
  // and its position is recorded for EraseSprites.
  virtual Status DrawSprite(int32_t x, int32_t y, int32_t index, int32_t size) = 0;    // 5
  // Blacks out every recorded square of both banks, 16 first, then empties both record lists.
  virtual Status EraseSprites() = 0;                                                   // 6
  // Empties only the 16-pixel bank's records and leaves the pixels as they are. The argument is
  // never read.
  virtual Status ForgetSprites(int32_t unused) = 0;                                    // 7
};

class ICanvas : public IUnknown {
 public:
  virtual Status Reserved3() = 0;                                                         // 3
  virtual Status Reserved4() = 0;                                                         // 4
  virtual Status PutPixel(int32_t x, int32_t y, uint8_t colour) = 0;                      // 5
  virtual Status DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint8_t colour) = 0;                                            // 6
  virtual Status DrawString(int32_t x, int32_t y, const char* text, uint8_t colour,
                            int32_t opaque) = 0;                                          // 7
  // Unlike DrawString, DrawChars takes the number of characters as an argument.
  virtual Status DrawChars(int32_t x, int32_t y, const char* text, int32_t length,
                           uint8_t colour, int32_t opaque) = 0;                           // 8
  virtual Status FillBox(const Rect* box, uint8_t colour) = 0;                            // 9
  virtual Status FrameBox(const Rect* box, uint8_t colour) = 0;                           // 10
  // ScreenInit selects "Atmos" as soon as the canvas is obtained.
  virtual Status SelectFont(const char* name) = 0;                                        // 11
  virtual Status GetFontMetrics(int32_t* height, int32_t* ascent) = 0;                    // 12
  virtual Status MeasureString(const char* text, int32_t* width) = 0;                     // 13
  // Unlike its neighbours, this returns the width itself rather than a Status.
  virtual int32_t GetGlyphWidth(uint8_t character) = 0;                                   // 14
  virtual Status GetBitmapSize(int32_t id, Rect* out) = 0;                                // 15
  virtual Status DrawBitmap(int32_t id, int32_t x, int32_t y) = 0;                        // 16
};

class IPresenter : public IUnknown {
 public:
  // ScreenInit passes a capacity of 200 and 0 for the reserved argument.
  virtual Status InitDirtyList(int32_t capacity, int32_t reserved) = 0;  // 3
  virtual Status SetSourceOffset(int32_t x, int32_t y) = 0;               // 4
  // The sprite bank passes each clipped square it draws or erases. ScreenPresent passes null
  // before each Present.
  virtual Status AddDirtyRect(const Rect* rect) = 0;                      // 5
  virtual Status Present() = 0;                                           // 6
  virtual Status DiscardDirtyRects(int32_t unused) = 0;                   // 7
};

class IMouse : public IUnknown {
 public:
  // Returns the level last set by the event sink: 1 after a button-down event, 0 after a button-up
  // event.
  virtual int32_t IsButtonDown() = 0;                   // 3
  // Positions here are relative to the display rectangle, not to the window's client area.
  virtual Status GetPosition(Point* out) = 0;           // 4
  virtual Status SetPosition(const Point* p) = 0;       // 5
  virtual Status ConfineCursor(const Rect* r) = 0;      // 6
  virtual Status ShowPointer(int32_t show) = 0;         // 7
};

class IPalette : public IUnknown {
 public:
  // Fails without a runtime or a stream. Otherwise it returns whatever the runtime's BuildPalette
  // returns.
  virtual Status LoadPalette(IStream* stream) = 0;      // 3
  virtual Status Reserved4(int32_t, int32_t) = 0;       // 4: E_NOTIMPL
  virtual Status Reserved5(int32_t, int32_t) = 0;       // 5: E_NOTIMPL
};
