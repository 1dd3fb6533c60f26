#include "platform/windowing/window_registry.h"

namespace platform {

ClassAtom WindowClassTable::Register(const char* name, WindowProc proc) {
  if (!name || !*name || !proc) return 0;
  for (const auto& [atom, cls] : classes_)
    if (cls.name == name) return 0;
  ClassAtom atom = nextAtom_++;
  classes_[atom] = WindowClassRec{name, proc};
  return atom;
}

bool WindowClassTable::Unregister(ClassAtom atom, bool inUse) {
  if (inUse) return false;
  return classes_.erase(atom) == 1;
}

const WindowClassRec* WindowClassTable::Find(ClassAtom atom) const {
  auto it = classes_.find(atom);
  return it == classes_.end() ? nullptr : &it->second;
}

}  // namespace platform
