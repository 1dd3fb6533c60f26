// The window classes and windows of a backend. Every backend keeps them
// here, so what counts as a valid class, which handle a window gets and when
// a class may go are the same everywhere; each backend adds what its window
// layer needs to the record.
#pragma once

#include <map>
#include <string>

#include "platform/types.h"

namespace platform {

// Every backend calls a window procedure through here, so that a recording
// sees what a backend's own loop hands the program.
intptr_t CallWindowProcedure(WindowProc proc, WindowHandle window, uint32_t message,
                             uintptr_t wParam, intptr_t lParam);
// A watcher that makes every call of a window procedure from then on
// (null: none).
using WindowProcWatcher = intptr_t (*)(WindowProc proc, WindowHandle window, uint32_t message,
                                       uintptr_t wParam, intptr_t lParam);
void WatchWindowProcs(WindowProcWatcher watcher);

struct WindowClassRec {
  std::string name;
  WindowProc proc = nullptr;
};

// What every backend keeps of a window.
struct WindowRecBase {
  WindowHandle handle = 0;
  ClassAtom atom = 0;
  WindowProc proc = nullptr;  // the class's, at creation
  std::string title;
  uint32_t style = 0, exStyle = 0;  // without the visible and maximize bits
  bool visible = false;
  bool maximized = false;
  void* data = nullptr;
};

class WindowClassTable {
 public:
  // 0 for a null or empty name, no procedure, or a name already taken.
  ClassAtom Register(const char* name, WindowProc proc);
  // False for an unknown class or one a window still uses.
  bool Unregister(ClassAtom atom, bool inUse);
  const WindowClassRec* Find(ClassAtom atom) const;

 private:
  std::map<ClassAtom, WindowClassRec> classes_;
  ClassAtom nextAtom_ = 0xC000;
};

template <class Rec>
class WindowRegistry {
 public:
  ClassAtom RegisterClass(const char* name, WindowProc proc) { return classes_.Register(name, proc); }
  bool UnregisterClass(ClassAtom atom) {
    bool inUse = false;
    for (const auto& [h, w] : windows_) inUse = inUse || w.atom == atom;
    return classes_.Unregister(atom, inUse);
  }
  const WindowClassRec* FindClass(ClassAtom atom) const { return classes_.Find(atom); }

  // A new window of a registered class (null for an unknown one), with a
  // handle no window of this run has had.
  Rec* Add(ClassAtom atom, const char* title, uint32_t style, uint32_t exStyle) {
    const WindowClassRec* cls = classes_.Find(atom);
    if (!cls) return nullptr;
    Rec& w = windows_[nextHandle_];
    w.handle = nextHandle_++;
    w.atom = atom;
    w.proc = cls->proc;
    w.title = title ? title : "";
    w.style = style & ~(kStyleVisible | kStyleMaximize);
    w.exStyle = exStyle;
    return &w;
  }
  bool Remove(WindowHandle window) { return windows_.erase(window) == 1; }
  // The window's procedure gets the message; 0 for a window that is not there.
  intptr_t Send(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Rec* w = Find(window);
    return w && w->proc ? CallWindowProcedure(w->proc, window, message, wParam, lParam) : 0;
  }
  Rec* Find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }
  const Rec* Find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }
  // In creation order (handles only grow).
  const std::map<WindowHandle, Rec>& Windows() const { return windows_; }
  std::map<WindowHandle, Rec>& Windows() { return windows_; }

 private:
  WindowClassTable classes_;
  std::map<WindowHandle, Rec> windows_;
  WindowHandle nextHandle_ = kFirstWindow;
};

}  // namespace platform
