// A dialog template as Windows builds dialogs from it, in memory: the same
// controls at the same places in dialog units, with the system's own
// classes (buttons, statics, list and combo boxes).
#pragma once

#include <vector>

#include "platform/dialogs.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

// The bytes of a DLGTEMPLATE and its items, aligned as Windows reads them.
// Check boxes and radio buttons are not automatic: the shared dialog state
// decides what a click does to them, and the controls show that state.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog, bool modal);

}  // namespace platform::win32
