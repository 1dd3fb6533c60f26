// TEMPORARY: stands in for the display object's factory until the display
// layer lands; the display work deletes this file.
#include "runtime/runtime.h"

Status CreateDisplayDeviceObject(Runtime*, IUnknown** out) {
  *out = nullptr;
  return E_FAIL;
}
