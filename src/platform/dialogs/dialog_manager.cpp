/*
 * Keeps every open dialog as a LiveDialog in a vector, newest last, each with a copy of its
 * template and one LiveControl per template control. Handles come from a counter, and every lookup
 * walks the vector by handle and then by control id. Click, Check and Select first go through
 * Usable, which records why input was refused, and then change the checked state, selection or
 * focus as the real control would. DialogService wraps a shared DialogManager; its setters write
 * state directly, without those checks, and then call Changed so a listening backend can redraw.
 */
#include "platform/dialogs/dialog_manager.h"

#include <algorithm>

namespace platform {

// Negative ids never match, even if a template control carries one; otherwise the first control
// with the id wins.
LiveControl* LiveDialog::Control(int32_t id) {
  if (id < 0) return nullptr;
  for (auto& c : controls)
    if (c.def.id == id) return &c;
  return nullptr;
}

DialogHandle DialogManager::Create(const DialogTemplate& tmpl, WindowHandle ownerWindow,
                                   DialogHandle ownerDialog, DialogProc proc, void* context,
                                   bool modal) {
  LiveDialog d;
  // The counter starts at 1, so 0, the default of ownerDialog, never names a live dialog.
  d.handle = nextHandle_++;
  d.tmpl = tmpl;
  d.ownerWindow = ownerWindow;
  d.ownerDialog = ownerDialog;
  d.proc = proc;
  d.context = context;
  d.modal = modal;
  // Each control starts with the template's text and, by the LiveControl defaults, enabled,
  // unchecked and with no selection.
  for (const auto& def : tmpl.controls) {
    LiveControl c;
    c.def = def;
    c.text = def.text;
    d.controls.push_back(std::move(c));
  }
  // Appending puts the new dialog on top; it may move the vector, so pointers from earlier Find or
  // Top calls must not be kept across Create.
  dialogs_.push_back(std::move(d));
  return dialogs_.back().handle;
}

void DialogManager::Destroy(DialogHandle dialog) {
  // Later dialogs shift down to close the gap; an unknown handle removes nothing.
  std::erase_if(dialogs_, [&](const LiveDialog& d) { return d.handle == dialog; });
}

LiveDialog* DialogManager::Find(DialogHandle dialog) {
  for (auto& d : dialogs_)
    if (d.handle == dialog) return &d;
  return nullptr;
}

LiveControl* DialogManager::FindControl(DialogHandle dialog, int32_t id) {
  LiveDialog* d = Find(dialog);
  return d ? d->Control(id) : nullptr;
}

LiveDialog* DialogManager::Top() { return dialogs_.empty() ? nullptr : &dialogs_.back(); }

bool DialogManager::Finished(DialogHandle dialog, int32_t* result) {
  LiveDialog* d = Find(dialog);
  // Only a dialog that still exists and has not ended keeps the loop running.
  if (d && !d->ended) return false;
  *result = d ? d->result : -1;
  return true;
}

LiveControl* DialogManager::Usable(DialogHandle dialog, int32_t id) {
  LiveDialog* d = Find(dialog);
  if (!d) {
    refusal_ = "no dialog is open";
    return nullptr;
  }
  // The checks run from the dialog down to the control, so the refusal names the first thing in
  // the way.
  if (!d->enabled) {
    refusal_ = "the dialog \"" + d->tmpl.caption + "\" is disabled";
    return nullptr;
  }
  LiveControl* c = d->Control(id);
  if (!c) {
    refusal_ = "the dialog \"" + d->tmpl.caption + "\" has no control " + std::to_string(id);
    return nullptr;
  }
  if (!c->enabled) {
    refusal_ = "control " + std::to_string(id) + " is disabled";
    return nullptr;
  }
  // Cleared on success so an accepted call leaves no stale reason behind.
  refusal_.clear();
  return c;
}

// An automatic radio button checks itself and clears the other radio buttons
// of its group: the run of controls from the last group start before it to
// the next group start.
void DialogManager::CheckRadio(LiveDialog& d, size_t index) {
  // Example: radios at 0 to 5 with group starts at 0 and 3; index 4 gives first 3 and last 6, so 4
  // is checked and radios 3 and 5 cleared. Because first starts at index itself, a control that
  // starts a group starts its own run.
  size_t first = index;
  while (first > 0 && !(d.controls[first].def.flags & kControlGroupStart)) --first;
  size_t last = index + 1;
  while (last < d.controls.size() && !(d.controls[last].def.flags & kControlGroupStart)) ++last;
  // Only radio buttons in the run change; other kinds in the group keep their state.
  for (size_t i = first; i < last; ++i)
    if (d.controls[i].def.kind == ControlKind::RadioButton) d.controls[i].checked = (i == index);
}

bool DialogManager::Click(DialogHandle dialog, int32_t id) {
  LiveControl* c = Usable(dialog, id);
  if (!c) return false;
  // Usable succeeded, so the dialog exists and Find returns it here.
  LiveDialog& d = *Find(dialog);
  TakeFocus(d, c);
  switch (c->def.kind) {
    case ControlKind::CheckBox:
      c->checked = !c->checked;
      return true;
    case ControlKind::RadioButton:
      // The control's index is its distance from the start of the controls vector.
      CheckRadio(d, static_cast<size_t>(c - d.controls.data()));
      return true;
    case ControlKind::PushButton:
    // These keep their state here; returning true lets the command alone tell the procedure.
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      return true;
    default:
      refusal_ = "control " + std::to_string(id) + " does not take clicks";
      return false;
  }
}

bool DialogManager::Check(DialogHandle dialog, int32_t id, bool checked) {
  LiveControl* c = Usable(dialog, id);
  if (!c) return false;
  LiveDialog& d = *Find(dialog);
  TakeFocus(d, c);
  // Checking a radio clears the rest of its group; unchecking one falls through and clears only
  // that button.
  if (c->def.kind == ControlKind::RadioButton && checked) {
    CheckRadio(d, static_cast<size_t>(c - d.controls.data()));
    return true;
  }
  if (c->def.kind != ControlKind::CheckBox && c->def.kind != ControlKind::RadioButton) {
    refusal_ = "control " + std::to_string(id) + " cannot be checked";
    return false;
  }
  c->checked = checked;
  return true;
}

bool DialogManager::Select(DialogHandle dialog, int32_t id, int32_t index) {
  LiveControl* c = Usable(dialog, id);
  if (!c) return false;
  if (c->def.kind != ControlKind::ListBox && c->def.kind != ControlKind::DropDownList) {
    refusal_ = "control " + std::to_string(id) + " is not a list";
    return false;
  }
  // An empty list refuses every index.
  if (index < 0 || index >= static_cast<int32_t>(c->items.size())) {
    refusal_ = "list " + std::to_string(id) + " has no item " + std::to_string(index);
    return false;
  }
  c->selected = index;
  // Focus moves only once the selection is accepted, whereas Click and Check move it before
  // looking at the kind.
  TakeFocus(*Find(dialog), c);
  return true;
}

void DialogManager::SendCommand(DialogHandle dialog, int32_t id) {
  LiveDialog* d = Find(dialog);
  // The procedure gets the dialog's own handle and context along with the control id.
  if (d && d->proc) d->proc(dialog, kDialogCommand, id, d->context);
}

// --- The control state operations, the same on every backend.

DialogService::DialogService() : state_(std::make_shared<DialogManager>()) {}
// Copies the shared pointer, so both services read and write the same dialogs and listener.
DialogService::DialogService(DialogService& shareStateWith) : state_(shareStateWith.state_) {}
DialogService::~DialogService() = default;

bool DialogService::ShowMessageBoxFor(WindowHandle, const std::string&, const std::string&,
                                      uint32_t, uint32_t) {
  // Returns false without showing anything.
  return false;
}

// Marks the end for Finished to see; the dialog stays in the list until Destroy, and no Changed is
// sent.
void DialogService::EndDialog(DialogHandle dialog, int32_t result) {
  if (LiveDialog* d = state_->Find(dialog)) {
    d->ended = true;
    d->result = result;
  }
}

void DialogService::EnableDialog(DialogHandle dialog, bool enable) {
  if (LiveDialog* d = state_->Find(dialog)) d->enabled = enable;
  // Changed runs even for an unknown handle.
  state_->Changed(dialog);
}

void DialogService::SetControlChecked(DialogHandle dialog, int32_t id, bool checked) {
  if (LiveControl* c = state_->FindControl(dialog, id)) c->checked = checked;
  state_->Changed(dialog);
}

bool DialogService::IsControlChecked(DialogHandle dialog, int32_t id) {
  LiveControl* c = state_->FindControl(dialog, id);
  return c && c->checked;
}

void DialogService::SetControlText(DialogHandle dialog, int32_t id, const std::string& text) {
  if (LiveControl* c = state_->FindControl(dialog, id)) c->text = text;
  state_->Changed(dialog);
}

std::string DialogService::GetControlText(DialogHandle dialog, int32_t id) {
  LiveControl* c = state_->FindControl(dialog, id);
  return c ? c->text : std::string();
}

void DialogService::EnableControl(DialogHandle dialog, int32_t id, bool enable) {
  if (LiveControl* c = state_->FindControl(dialog, id)) c->enabled = enable;
  state_->Changed(dialog);
}

bool DialogService::IsControlEnabled(DialogHandle dialog, int32_t id) {
  LiveControl* c = state_->FindControl(dialog, id);
  return c && c->enabled;
}

void DialogService::AddListItem(DialogHandle dialog, int32_t id, const std::string& text) {
  // List edits do not call Changed.
  if (LiveControl* c = state_->FindControl(dialog, id)) c->items.push_back(text);
}

void DialogService::SelectListItem(DialogHandle dialog, int32_t id, int32_t index) {
  LiveControl* c = state_->FindControl(dialog, id);
  if (!c) return;
  // Unlike Select, an out-of-range index clears the selection rather than refusing: with 3 items,
  // index 3 gives -1.
  c->selected = (index >= 0 && index < static_cast<int32_t>(c->items.size())) ? index : -1;
}

int32_t DialogService::GetListSelection(DialogHandle dialog, int32_t id) {
  LiveControl* c = state_->FindControl(dialog, id);
  // -1 stands for both a missing control and no selection.
  return c ? c->selected : -1;
}

}  // namespace platform
