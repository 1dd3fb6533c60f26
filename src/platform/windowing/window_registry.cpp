/*
 * Keeps the table of window classes by atom and routes every call to a window procedure through
 * one optional watcher. When a watcher is set, CallWindowProcedure hands it the whole call,
 * including proc, and leaves the rest to it. WatchWindowProcs replaces the watcher, and null turns
 * it off.
 */
#include "platform/windowing/window_registry.h"

namespace platform {

namespace {
WindowProcWatcher gWatcher = nullptr;
}  // namespace

intptr_t CallWindowProcedure(WindowProc proc, WindowHandle window, uint32_t message,
                             uintptr_t wParam, intptr_t lParam) {
  if (gWatcher) return gWatcher(proc, window, message, wParam, lParam);
  return proc(window, message, wParam, lParam);
}

void WatchWindowProcs(WindowProcWatcher watcher) { gWatcher = watcher; }

ClassAtom WindowClassTable::Register(const char* name, WindowProc proc) {
  // Null or empty names, null procedures and names already registered are refused. Atoms come from
  // nextAtom_, which Register only ever increments.
  if (!name || !*name || !proc) return 0;
  for (const auto& [atom, cls] : classes_)
    if (cls.name == name) return 0;
  ClassAtom atom = nextAtom_++;
  classes_[atom] = WindowClassRec{name, proc};
  return atom;
}

// A class the caller reports as in use stays. Otherwise the result says whether the atom was
// present.
bool WindowClassTable::Unregister(ClassAtom atom, bool inUse) {
  if (inUse) return false;
  return classes_.erase(atom) == 1;
}

const WindowClassRec* WindowClassTable::Find(ClassAtom atom) const {
  auto it = classes_.find(atom);
  // Null for an atom that was never registered or has been removed.
  return it == classes_.end() ? nullptr : &it->second;
}

}  // namespace platform
