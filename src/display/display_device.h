// DisplayDevice: the object behind the nine display interfaces. Private to
// src/display (and its tests); game code reaches it only through the
// interfaces the screen module publishes.
#pragma once

#include <cstdint>

#include "display/bitmap_font.h"
#include "display/interfaces.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

class DisplayDevice;

// One sprite bank: for each sprite size x size frame values, then size x
// size mask bytes (0xFF transparent, 0x00 opaque), and the squares drawn
// since the last erase.
struct SpriteBankData {
  int32_t spriteCount = 0;
  uint8_t* sprites = nullptr;
  int32_t recordCapacity = 0;
  int32_t recordCount = 0;
  Point* records = nullptr;
};

struct DirtyList {
  Rect* rects = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

// The identity interface: owns the reference count.
class DisplayIdentity final : public CountingIdentity<DisplayDevice> {
 public:
  using CountingIdentity::CountingIdentity;
  Status QueryInterface(const Guid& iid, void** out) override;
};

class DisplayFrameBuffer final : public ForwardingPair<IFrameBuffer, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status CreateBuffer(int32_t width, int32_t height, int32_t reserved) override;
  Status GetSize(Rect* rect, int32_t* width) override;
  Status Lock(uint8_t** bits, int32_t* pitch) override;
  Status Unlock() override;
};

class DisplaySpriteBank final : public ForwardingPair<ISpriteBank, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status AllocateBank(int32_t capacity, int32_t size) override;
  Status LoadBank(IStream* stream, int32_t size) override;
  Status DrawSprite(int32_t x, int32_t y, int32_t index, int32_t size) override;
  Status EraseSprites() override;
  Status ForgetSprites(int32_t unused) override;
};

class DisplayCanvas final : public ForwardingPair<ICanvas, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status Reserved3() override { return E_NOTIMPL; }
  Status Reserved4() override { return E_NOTIMPL; }
  Status PutPixel(int32_t x, int32_t y, uint8_t colour) override;
  Status DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) override;
  Status DrawString(int32_t x, int32_t y, const char* text, uint8_t colour,
                    int32_t opaque) override;
  Status DrawChars(int32_t x, int32_t y, const char* text, int32_t length, uint8_t colour,
                   int32_t opaque) override;
  Status FillBox(const Rect* box, uint8_t colour) override;
  Status FrameBox(const Rect* box, uint8_t colour) override;
  Status SelectFont(const char* name) override;
  Status GetFontMetrics(int32_t* height, int32_t* ascent) override;
  Status MeasureString(const char* text, int32_t* width) override;
  int32_t GetGlyphWidth(uint8_t character) override;
  Status GetBitmapSize(int32_t id, Rect* out) override;
  Status DrawBitmap(int32_t id, int32_t x, int32_t y) override;
};

class DisplayWindowLink final : public ForwardingPair<IDisplay, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status SetWindow(StdWindow* window) override;
  Status GetRect(Rect* out) override;
  Status SetRect(const Rect* in) override;
  Status SetEventTarget(IEventSink* target) override;
  Status Refresh() override;
  Status Reserved8() override { return E_NOTIMPL; }
  Status Reserved9() override { return E_NOTIMPL; }
  Status Reserved10() override { return E_NOTIMPL; }
  Status Reserved11() override { return E_NOTIMPL; }
  Status Reserved12() override { return E_NOTIMPL; }
  Status Reserved13() override { return E_NOTIMPL; }
  Status RestorePalette() override;
};

class DisplayPresenter final : public ForwardingPair<IPresenter, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status InitDirtyList(int32_t capacity, int32_t reserved) override;
  Status SetSourceOffset(int32_t x, int32_t y) override;
  Status AddDirtyRect(const Rect* rect) override;
  Status Present() override;
  Status DiscardDirtyRects(int32_t unused) override;
};

class DisplayEventSink final : public ForwardingPair<IEventSink, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status OnEvent(const WindowEvent* event) override;
};

class DisplayMouse final : public ForwardingPair<IMouse, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  int32_t IsButtonDown() override;
  Status GetPosition(Point* out) override;
  Status SetPosition(const Point* p) override;
  Status ConfineCursor(const Rect* r) override;
  Status ShowPointer(int32_t show) override;
};

class DisplayPalette final : public ForwardingPair<IPalette, DisplayDevice> {
 public:
  using ForwardingPair::ForwardingPair;
  Status LoadPalette(IStream* stream) override;
  Status Reserved4(int32_t, int32_t) override { return E_NOTIMPL; }
  Status Reserved5(int32_t, int32_t) override { return E_NOTIMPL; }
};

class DisplayDevice {
 public:
  // Fields, in the order of the object.
  int32_t refCount = 0;
  int32_t lockDepth = 0;
  IUnknown* outer = nullptr;
  Runtime* runtime = nullptr;
  StdWindow* window = nullptr;
  Rect displayRect;
  Point sourceOffset;
  Point mousePosition;
  int32_t buttonState = 0;
  DirtyList dirty;
  int32_t bufferWidth = 0, bufferHeight = 0;
  platform::Surface* backBuffer = nullptr;
  uint8_t* lockedBits = nullptr;
  int32_t lockedPitch = 0;
  SpriteBankData bank16;
  SpriteBankData bank8;
  BitmapFont* font = nullptr;
  IEventSink* eventTarget = nullptr;

  // The nine interface pairs, in the order of the interface table.
  DisplayIdentity identity{this};
  DisplayFrameBuffer frameBuffer{this};
  DisplaySpriteBank spriteBank{this};
  DisplayCanvas canvas{this};
  DisplayWindowLink display{this};
  DisplayPresenter presenter{this};
  DisplayEventSink eventSink{this};
  DisplayMouse mouse{this};
  DisplayPalette palette{this};

  explicit DisplayDevice(Runtime* root);
  ~DisplayDevice();
  DisplayDevice(const DisplayDevice&) = delete;
  DisplayDevice& operator=(const DisplayDevice&) = delete;

  // The runtime's allocator with a reference, or null with the failure.
  Status GetAllocator(IMalloc** out) const;
  // The back buffer's rectangle: everything drawn is clipped to it.
  Rect Frame() const { return Rect{0, 0, bufferWidth, bufferHeight}; }

  // Loads `stream` as the font, replacing any held one. The font keeps a
  // reference to `allocator`.
  void UseFontStream(IMalloc* allocator, IStream* stream);
  void DestroyFont();

  // Sprite and canvas work shared by several operations.
  Status DrawLineLocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
  bool GrowRecords(SpriteBankData* bank);
};

// The factory, and its registration with a Runtime, after which
// CreateInstance makes DisplayDevice objects.
Status CreateDisplayDeviceObject(Runtime* runtime, IUnknown** out);
bool RegisterDisplayDevice(Runtime* runtime);

// The object behind any of the nine interfaces (every pair is a member).
DisplayDevice* DisplayDeviceOf(IUnknown* anyInterface);

// The size x size square at (x, y), its far edges held inside the int32
// range.
inline Rect SquareAt(int32_t x, int32_t y, int32_t size) {
  auto end = [size](int32_t v) {
    const int64_t e = int64_t(v) + size;
    return e > INT32_MAX ? INT32_MAX : int32_t(e);
  };
  return Rect{x, y, end(x), end(y)};
}
