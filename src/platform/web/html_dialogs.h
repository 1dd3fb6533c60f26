// Dialogs and message boxes as HTML over the canvas, built from the same
// templates the desktop draws: every control at its place in dialog units,
// driven by mouse or keyboard (Tab, Space, Enter, arrows). The control state
// stays in the shared DialogManager; the page only shows it and reports
// what the player did.
#pragma once

#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/platform.h"

namespace platform::web {
class WebPlatform;
}

namespace platform::web::html_dialogs {

int32_t RunModal(WebPlatform& os, const DialogTemplate& dialog, WindowHandle owner,
                 DialogProc proc, void* context);
int32_t Box(WebPlatform& os, const std::string& text, const std::string& caption, uint32_t type);

// A modeless dialog on the page: shown on creation, kept in step with the
// program's changes, taken down on destruction.
void Show(WebPlatform& os, DialogHandle dialog);
void Refresh(WebPlatform& os, DialogHandle dialog);  // nothing unless shown
void Hide(DialogHandle dialog);

// The JSON the page builds a dialog from, and the state it shows (tests).
std::string TemplateJson(const LiveDialog& dialog);
std::string StateJson(const LiveDialog& dialog);

}  // namespace platform::web::html_dialogs
