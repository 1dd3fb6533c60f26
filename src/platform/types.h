// What every service of the platform speaks in: rectangles and points,
// windows and their messages, icons, and reference-counted objects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/status.h"

// Rectangles and points as the whole program uses them: right and bottom
// are exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};
struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
inline bool IsEmpty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
// The part two rectangles share; Rect{} when they do not meet.
inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  return IsEmpty(r) ? Rect{} : r;
}

namespace platform {

using WindowHandle = uint32_t;  // 0 is no window
using ClassAtom = uint16_t;     // 0 is no class

// Every backend numbers windows in the order the program makes them, from
// this handle up, and never gives a handle twice in a run: a recording names
// a window by that order and its replay finds it again on any backend.
constexpr WindowHandle kFirstWindow = 0x100;

// Message codes (the numbers the window procedure switches on).
enum : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgSize = 0x0005,         // wParam: 0 restored, 1 minimized, 2 maximized; lParam: w | h << 16
  kMsgActivate = 0x0006,     // wParam low 16 bits: 0 deactivated, 1 activated
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,        // the close request; default handling destroys the window
  kMsgQuit = 0x0012,         // wParam: exit code
  kMsgEraseBackground = 0x0014,
  kMsgActivateApp = 0x001C,  // wParam: 1 activated, 0 deactivated
  kMsgDisplayChange = 0x007E,
  kMsgKeyDown = 0x0100,      // wParam: virtual-key code
  kMsgKeyUp = 0x0101,
  kMsgSysKeyDown = 0x0104,   // a key pressed with Alt held; wParam: virtual-key code
  kMsgSysKeyUp = 0x0105,     // a key released with Alt held; Alt+Enter toggles full screen here
  kMsgMouseMove = 0x0200,    // lParam: client x in the low 16 bits, y in the high 16 (signed)
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
};

// Window styles (frame) and extended styles.
enum : uint32_t {
  kStyleOverlapped = 0x00000000,
  kStyleMaximizeBox = 0x00010000,
  kStyleMinimizeBox = 0x00020000,
  kStyleThickFrame = 0x00040000,
  kStyleSysMenu = 0x00080000,
  kStyleDialogFrame = 0x00400000,
  kStyleBorder = 0x00800000,
  kStyleCaption = 0x00C00000,  // border and dialog frame together
  kStyleMaximize = 0x01000000,  // reported while maximized; ignored when set
  kStyleVisible = 0x10000000,
  kExStyleTopmost = 0x00000008,
  kExStyleToolWindow = 0x00000080,
  kExStyleContextHelp = 0x00000400,
  kExStyleAppWindow = 0x00040000,
};

// Show commands.
enum : int32_t { kShowHide = 0, kShowNormal = 1, kShowMaximize = 3, kShowShow = 5 };

// Placement flags of SetWindowPos.
enum : uint32_t { kPosShowWindow = 0x40 };

constexpr int32_t kDefaultPosition = static_cast<int32_t>(0x80000000u);

struct Message {
  WindowHandle window = 0;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

inline intptr_t PackPoint(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) |
                               ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
inline int32_t LowWord(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }
inline int32_t HighWord(intptr_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFFu); }

// A 32 x 32 picture, RGBA bytes row by row from the top.
struct Icon {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The screen's and the sound's objects are reference counted: the creator
// holds one reference, Release frees with the last.
class RefCounted {
 public:
  virtual ~RefCounted() = default;
  uint32_t AddRef() { return ++refs_; }
  uint32_t Release() {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  uint32_t refs_ = 1;
};

}  // namespace platform
