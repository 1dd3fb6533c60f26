// The operating-system stand-in. Everything the game once took from its
// desktop OS (windows and their message queue, keyboard state, cursor,
// joystick, the 8-bit screen, sound buffers, the per-user store, dialogs)
// is declared here and provided by one of two backends: SDL2 for play and a
// headless one driven by a script for tests and automation.
//
// Code above this folder reaches the services through platform::Os() and
// never sees a backend. Status results (platform/status.h): 0 or positive
// is success, negative is failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/port/port_options.h"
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

// ---------------------------------------------------------------------------
// Windows and messages.
using WindowHandle = uint32_t;  // 0 is no window
using ClassAtom = uint16_t;     // 0 is no class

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

// ---------------------------------------------------------------------------
// Screen objects (the 8-bit display layer). Reference counted: the creator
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

// 256 palette entries as the display object hands them over.
struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Shows palette entry e at hardware slot e + 10. Slots 0..9 and 246..255 are
// the fixed colours (0 black, 255 white).
class PaletteObject : public RefCounted {
 public:
  virtual const PaletteEntry* Entries() const = 0;  // 256 entries
};

// Ties copies into the primary surface to a window's visible client area.
class Clipper : public RefCounted {
 public:
  virtual int32_t SetWindow(WindowHandle window) = 0;
  virtual WindowHandle Window() const = 0;
};

// An 8-bit surface: the primary surface (the whole screen) or an off-screen
// plain surface in system memory whose pitch equals its width.
class Surface : public RefCounted {
 public:
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t Lock(uint8_t** bits, int32_t* pitch) = 0;
  virtual int32_t Unlock() = 0;
  virtual int32_t Restore() = 0;
  // Unscaled copy of srcRect of src to dstRect of this surface (same size),
  // clipped to the screen and, on the primary surface, to the clipper's window.
  virtual int32_t Blt(const Rect& dstRect, Surface* src, const Rect& srcRect) = 0;
  virtual int32_t SetPalette(PaletteObject* palette) = 0;  // null detaches
  virtual int32_t SetClipper(Clipper* clipper) = 0;
};

enum : uint32_t { kCoopNormal = 8, kCoopExclusive = 0x13 };

class ScreenDevice : public RefCounted {
 public:
  virtual int32_t SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
  virtual int32_t GetDisplayMode(int32_t* width, int32_t* height, int32_t* bits) = 0;
  // Virtual modes: the monitor's real mode never changes; the screen size the
  // program sees follows the mode it asked for.
  virtual int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bits) = 0;
  virtual int32_t RestoreDisplayMode() = 0;
  virtual int32_t CreatePrimarySurface(Surface** out) = 0;
  virtual int32_t CreateSurface(int32_t width, int32_t height, Surface** out) = 0;
  virtual int32_t CreatePalette(const PaletteEntry entries[256], PaletteObject** out) = 0;
  virtual int32_t CreateClipper(Clipper** out) = 0;
  // Returns when the next vertical blank begins (a fixed 60 Hz pace).
  virtual int32_t WaitForVerticalBlank() = 0;
  // The copies of one present are done: show the primary surface.
  virtual void Flush() = 0;
};

// ---------------------------------------------------------------------------
// Sound: 22050 Hz, 8-bit unsigned, mono buffers mixed by the backend.
enum : uint32_t { kPlayLooping = 1 };

class SoundBufferObject : public RefCounted {
 public:
  virtual uint32_t Size() const = 0;
  virtual int32_t SetCurrentPosition(uint32_t position) = 0;
  virtual int32_t Play(uint32_t flags) = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  // One piece, or two when the region runs past the end of the buffer.
  virtual int32_t Lock(uint32_t offset, uint32_t size, void** first, uint32_t* firstSize,
                       void** second, uint32_t* secondSize) = 0;
  virtual int32_t Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) = 0;
};

class SoundDevice : public RefCounted {
 public:
  virtual int32_t SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
  virtual int32_t CreateBuffer(uint32_t size, SoundBufferObject** out) = 0;
};

// ---------------------------------------------------------------------------
// Joystick (the first one).
struct JoystickCaps {
  uint32_t xMin = 0, xMax = 65535;
};
struct JoystickPosition {
  uint32_t x = 32767, y = 32767;
  uint32_t buttons = 0;  // bit n set while button n is down
};

// ---------------------------------------------------------------------------
// Dialogs: templates are data, the procedure is the caller's code.
using DialogHandle = uint32_t;  // 0 is none

enum class ControlKind : uint8_t {
  Static,          // left-aligned text
  CenteredStatic,  // centred text
  GroupBox,
  RadioButton,     // automatic; flags kControlGroupStart starts a group
  CheckBox,        // automatic
  PushButton,
  ListBox,         // list of items, one selected
  DropDownList,    // combo box with a drop-down list
  Icon,            // shows `icon`
};

// kControlDefault marks the push button that Enter presses.
enum : uint32_t { kControlGroupStart = 1, kControlVScroll = 2, kControlDefault = 4 };

// Positions are in dialog units: 1 unit is 1.5 px across and 1.625 px down.
struct DialogControl {
  int32_t id = -1;  // -1 for controls that are never addressed
  ControlKind kind = ControlKind::Static;
  std::string text;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
  Icon icon;  // for ControlKind::Icon
};

struct DialogTemplate {
  std::string caption;
  int32_t width = 0, height = 0;  // dialog units
  std::string fontName;
  int32_t fontSize = 8;
  std::vector<DialogControl> controls;
};

enum : uint32_t { kDialogInit = 0x0110, kDialogCommand = 0x0111 };

// Called with kDialogInit once, then kDialogCommand with the control id of
// each click (buttons, check boxes, radio buttons) or selection change.
using DialogProc = void (*)(DialogHandle dialog, uint32_t message, int32_t controlId,
                            void* context);

// Message boxes.
enum : uint32_t {
  kBoxOk = 0x0,
  kBoxYesNo = 0x4,
  kBoxIconQuestion = 0x20,
  kBoxDefaultSecond = 0x100,
};
enum : int32_t { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

// ---------------------------------------------------------------------------
struct Options {
  bool headless = false;
  std::string scriptPath;   // headless: the event script
  std::string audioOut;     // headless: WAV capture of the mix
  int64_t maxFrames = -1;   // headless: close after this many vertical blanks (-1: no bound)
  bool replay = false;      // a replay drives the run: headless, its end is not the script's
  PortOptions port;         // the options file with the command line's overrides
};

class DialogManager;

// The services. One instance, the backend chosen at start-up.
class Platform {
 public:
  Platform();
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Clock: milliseconds since start-up (virtual under the headless backend).
  virtual uint32_t TickCount() = 0;

  // Window classes and windows.
  virtual ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) = 0;
  virtual bool UnregisterWindowClass(ClassAtom atom) = 0;
  // x, y, width, height are the outer rectangle; kDefaultPosition for x or y
  // lets the window layer choose. Sends kMsgSize once the window exists.
  virtual WindowHandle CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                    uint32_t style, int32_t x, int32_t y, int32_t width,
                                    int32_t height) = 0;
  virtual bool DestroyWindow(WindowHandle window) = 0;  // sends kMsgDestroy
  virtual void SetWindowData(WindowHandle window, void* data) = 0;
  virtual void* GetWindowData(WindowHandle window) = 0;
  virtual bool ShowWindow(WindowHandle window, int32_t command) = 0;
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  virtual uint32_t GetWindowStyle(WindowHandle window) = 0;
  virtual bool SetWindowStyle(WindowHandle window, uint32_t style) = 0;
  // Outer rectangle in screen coordinates.
  virtual bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t flags) = 0;
  virtual bool GetWindowRect(WindowHandle window, Rect* outer) = 0;
  // Expands a client rectangle by the frame of the given styles.
  virtual bool AdjustWindowRect(Rect* rect, uint32_t style, uint32_t exStyle) = 0;
  virtual bool GetClientRect(WindowHandle window, Rect* client) = 0;  // (0, 0, w, h)
  virtual bool ClientToScreen(WindowHandle window, Point* point) = 0;
  virtual bool SetWindowTitle(WindowHandle window, const char* title) = 0;
  virtual std::string GetWindowTitle(WindowHandle window) = 0;
  virtual bool ActivateWindow(WindowHandle window) = 0;
  // Default handling: kMsgClose destroys the window; the rest do nothing.
  virtual intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  // Screen size as the program sees it (follows the virtual display mode).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;

  // Message queue. PeekMessage removes the first waiting message (may yield
  // the processor briefly when there is none); GetMessage blocks for one.
  virtual bool PeekMessage(Message* message) = 0;
  virtual bool GetMessage(Message* message) = 0;  // false when it retrieved kMsgQuit
  virtual void PostMessage(const Message& message) = 0;
  virtual void PostQuitMessage(int32_t exitCode) = 0;
  virtual intptr_t DispatchMessage(const Message& message) = 0;
  virtual intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) = 0;

  // Keyboard: one byte per virtual-key code, bit 7 while down. Shift, Ctrl
  // and Alt (16, 17, 18) for either side; mouse buttons as 1, 2 and 4.
  virtual void GetKeyboardState(uint8_t state[256]) = 0;
  virtual bool AsyncKeyDown(int32_t virtualKey) = 0;  // the live state, not a snapshot
  // US layout, unshifted, letters as capitals; 0 for keys without a character.
  virtual uint32_t KeyToChar(uint32_t virtualKey);

  // Cursor.
  virtual int32_t ShowCursor(bool show) = 0;     // returns the new display counter
  virtual bool ClipCursor(const Rect* screenRect) = 0;  // null frees it
  virtual bool SetCursorPos(int32_t x, int32_t y) = 0;  // screen coordinates
  virtual bool GetCursorPos(Point* screenPoint) = 0;

  // Joystick 0.
  virtual bool JoystickGetCaps(JoystickCaps* caps) = 0;
  virtual bool JoystickGetPosition(JoystickPosition* position) = 0;

  // Devices. Failure (no screen, no audio) returns a negative status and null.
  virtual int32_t CreateScreenDevice(ScreenDevice** out) = 0;
  virtual int32_t CreateSoundDevice(SoundDevice** out) = 0;

  // Per-user store: ${XDG_CONFIG_HOME:-$HOME/.config}/zentrova/<keyPath>/<valueName>,
  // keyPath with '\' as separator. Writes are atomic. Both backends share it.
  // StoreRead tells a value that is not there (kErrNotFound) from one that
  // is there but cannot be read (any other failure), which must never be
  // written over with what a run made up without it.
  virtual int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                            std::vector<uint8_t>* data);
  virtual int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                             const uint8_t* data, size_t size);
  // Read, change and write back under the value's lock, so that two programs
  // sharing the store never lose each other's writes. `merge` gets the read
  // status and the bytes (empty unless S_OK) and fills `next`; when it returns
  // false nothing is written and the result is S_FALSE.
  using StoreMerge = std::function<bool(int32_t readStatus, const std::vector<uint8_t>& current,
                                        std::vector<uint8_t>* next)>;
  virtual int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                              const StoreMerge& merge);

  // Dialogs. RunModalDialog returns the value given to EndDialog (-1 when the
  // program is closing and the dialog ended without it). The control state
  // below is kept by the shared DialogManager (dialog_manager.h); backends
  // create and destroy dialogs through Dialogs() and add drawing and input.
  virtual int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                 DialogProc proc, void* context) = 0;
  virtual DialogHandle CreateModelessDialog(const DialogTemplate& dialog,
                                            DialogHandle owner) = 0;
  virtual void DestroyDialog(DialogHandle dialog) = 0;
  virtual void EndDialog(DialogHandle dialog, int32_t result);
  virtual void EnableDialog(DialogHandle dialog, bool enable);
  virtual void SetControlChecked(DialogHandle dialog, int32_t id, bool checked);
  virtual bool IsControlChecked(DialogHandle dialog, int32_t id);
  virtual void SetControlText(DialogHandle dialog, int32_t id, const std::string& text);
  virtual std::string GetControlText(DialogHandle dialog, int32_t id);
  virtual void EnableControl(DialogHandle dialog, int32_t id, bool enable);
  virtual bool IsControlEnabled(DialogHandle dialog, int32_t id);
  virtual void AddListItem(DialogHandle dialog, int32_t id, const std::string& text);
  virtual void SelectListItem(DialogHandle dialog, int32_t id, int32_t index);
  virtual int32_t GetListSelection(DialogHandle dialog, int32_t id);  // -1 for none
  virtual int32_t MessageBox(WindowHandle owner, const std::string& text,
                             const std::string& caption, uint32_t type) = 0;

  // Asks the program to close, as closing its window does (signals use it).
  virtual void RequestClose() = 0;

  // Watching a recording: keys, pointer and sticks are the watcher's, not the
  // run's, and must reach neither the program nor a dialog it shows. Closing
  // the window still counts.
  virtual void IgnoreDeviceInput(bool ignore) { (void)ignore; }
  // A message box the program does not wait on: shown for about `ms` of wall
  // time or until the window is closed. True when it was drawn.
  virtual bool ShowMessageBoxFor(WindowHandle owner, const std::string& text,
                                 const std::string& caption, uint32_t type, uint32_t ms) {
    (void)owner, (void)text, (void)caption, (void)type, (void)ms;
    return false;
  }

  DialogManager& Dialogs() { return *dialogs_; }

 private:
  std::unique_ptr<DialogManager> dialogs_;
};

// Picks and starts the backend. Returns false with a message on failure
// (a script that does not parse, no video under SDL, ...).
bool Init(const Options& options, std::string* error);
void Shutdown();
Platform& Os();
// The backend's own clock, never a recorded one (the trace's "ms").
uint32_t BackendTickCount();

}  // namespace platform
