// StdWindow: the runtime's window object. The display object holds a plain
// pointer to it and calls the operations below directly.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/interfaces.h"

class Runtime;
class IDisplay;
class IEventSink;

struct DisplayEntry {
  IDisplay* display = nullptr;
  IEventSink* sink = nullptr;
  Rect rect;
};

enum : uint16_t {
  kWindowCreated = 1u << 0,
  kWindowClipping = 1u << 2,
  kWindowCursorShown = 1u << 3,
  kWindowMaximized = 1u << 4,
  kWindowFullScreen = 1u << 5,
  kWindowStretched = 1u << 6,
};

class StdWindow {
 public:
  // Fields, in the order of the object.
  Runtime* root = nullptr;
  IUnknown* outer = nullptr;
  platform::WindowHandle handle = 0;
  int32_t refCount = 0;
  uint32_t frameStyle = 0, frameExStyle = 0;
  int32_t clientWidth = 0, clientHeight = 0;
  Rect savedRect;
  uint16_t state = kWindowCursorShown;
  DisplayEntry* displays = nullptr;
  int32_t displayCount = 0;
  platform::Clipper* clipper = nullptr;
  bool backgroundBrush = false;  // the solid black brush of the client area
  Rect clipRect;
  int32_t savedScreenWidth = 0, savedScreenHeight = 0;

  // Operations the display object calls directly.
  void SetCursorVisible(int32_t show);
  void ClipCursorRect(const Rect* clientRect);
  void DispatchEvent(const WindowEvent& event);

  IStdWindow* Interface();  // this object's IStdWindow (no reference added)
  IUnknown* Identity();

  StdWindow(Runtime* runtime);
  ~StdWindow();
  StdWindow(const StdWindow&) = delete;
  StdWindow& operator=(const StdWindow&) = delete;

  struct Pairs;
  Pairs* pairs = nullptr;  // the three interface pairs (std_window.cpp)
  bool counted = false;    // counted in the Runtime's windowCount until destroyed on screen
};

// The window object behind an IStdWindow that CreateInstance handed out.
StdWindow* StdWindowObject(IStdWindow* window);

// The window procedure registered with the "StdWnd" class.
intptr_t StdWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam);
