// Dialogs driven from the keyboard: focus, tab stops, radio groups, lists
// and the open drop-down list. Shared by both backends, which only feed the
// keys in and draw the focus mark where Focused() says.
#include <algorithm>

#include "platform/dialogs/dialog_manager.h"

namespace platform {

namespace {

enum : uint32_t {
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyF4 = 115,
};

// Only enabled controls that take input can hold focus. Static text, group boxes and icons never
// can.
bool Focusable(const LiveControl& c) {
  if (!c.enabled) return false;
  switch (c.def.kind) {
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
    case ControlKind::PushButton:
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      return true;
    default:
      return false;
  }
}

// The run of radio buttons around index i: consecutive radio buttons, cut
// where one starts a group.
void RadioRun(const LiveDialog& d, size_t i, size_t* first, size_t* last) {
  const auto& cs = d.controls;
  *first = i;
  // Moving back stops at a button flagged kControlGroupStart, which stays as the run's first, or
  // at a non-radio control. Moving forward stops before the next flagged button. For radios at 2,
  // 3 and 4 with 4 flagged, 3's run is 2..3.
  while (*first > 0 && !(cs[*first].def.flags & kControlGroupStart) &&
         cs[*first - 1].def.kind == ControlKind::RadioButton)
    --*first;
  *last = i;
  while (*last + 1 < cs.size() && cs[*last + 1].def.kind == ControlKind::RadioButton &&
         !(cs[*last + 1].def.flags & kControlGroupStart))
    ++*last;
}

// A radio group is one tab stop: its checked button, or its first usable one.
bool IsTabStop(const LiveDialog& d, size_t i) {
  const LiveControl& c = d.controls[i];
  if (!Focusable(c)) return false;
  if (c.def.kind != ControlKind::RadioButton) return true;
  size_t first, last;
  RadioRun(d, i, &first, &last);
  // The checked button wins, otherwise the first focusable one. Only that index answers true, so
  // Tab visits each group once.
  for (size_t k = first; k <= last; ++k)
    if (d.controls[k].checked && Focusable(d.controls[k])) return k == i;
  for (size_t k = first; k <= last; ++k)
    if (Focusable(d.controls[k])) return k == i;
  return false;
}

// The next tab stop after `from` in direction step (+1 or -1), wrapping
// round; -1 when there is none.
int32_t NextStop(const LiveDialog& d, int32_t from, int step) {
  const int32_t n = static_cast<int32_t>(d.controls.size());
  if (n == 0) return -1;
  // With no focus, forward starts at n - 1 so that the first step lands on 0, and backward starts
  // at 0 so that the first step lands on n - 1. Adding n keeps the modulo non-negative. `from`
  // itself is tested last, so a lone stop returns itself.
  int32_t i = from < 0 ? (step > 0 ? n - 1 : 0) : from;
  for (int32_t k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    if (IsTabStop(d, static_cast<size_t>(i))) return i;
  }
  return -1;
}

// Keeps the focus on a usable control; the first tab stop otherwise.
void SettleFocus(LiveDialog& d) {
  if (d.focus >= 0 && d.focus < static_cast<int32_t>(d.controls.size()) &&
      Focusable(d.controls[d.focus]))
    return;
  // Focus that is out of range or on a disabled control moves to the first tab stop, or to -1 if
  // there is none.
  d.focus = NextStop(d, -1, +1);
}

LiveControl* OpenList(LiveDialog& d) {
  for (auto& c : d.controls)
    if (c.open) return &c;
  return nullptr;
}

// A list's selection moved by step, held to its items; false if unchanged.
bool MoveSelection(LiveControl& list, int32_t step) {
  const int32_t n = static_cast<int32_t>(list.items.size());
  if (n == 0) return false;
  // With nothing selected, any step selects item 0. Otherwise it clamps without wrapping: with 3
  // items, selection 2 and step +1, nothing changes and the call returns false.
  int32_t to = list.selected < 0 ? 0 : std::clamp(list.selected + step, 0, n - 1);
  if (to == list.selected) return false;
  list.selected = to;
  return true;
}

}  // namespace

void DialogManager::TakeFocus(LiveDialog& d, const LiveControl* c) {
  // The index comes from the pointer difference, so c must point into d.controls. An unfocusable c
  // leaves focus as it was.
  if (Focusable(*c)) d.focus = static_cast<int32_t>(c - d.controls.data());
}

LiveControl* DialogManager::Focused(DialogHandle dialog) {
  LiveDialog* d = Find(dialog);
  if (!d) return nullptr;
  // Settling first means a backend never draws the mark on a disabled control.
  SettleFocus(*d);
  return d->focus < 0 ? nullptr : &d->controls[d->focus];
}

void DialogManager::SetDropDownOpen(DialogHandle dialog, int32_t id, bool open) {
  LiveDialog* d = Find(dialog);
  LiveControl* c = d ? d->Control(id) : nullptr;
  if (!c || c->def.kind != ControlKind::DropDownList) return;
  // A disabled list stays closed. The highlight starts on the current selection.
  c->open = open && c->enabled;
  c->highlight = c->selected;
  if (c->open) TakeFocus(*d, c);
}

int32_t DialogManager::OpenListKey(LiveDialog& d, LiveControl& list, uint32_t virtualKey) {
  const int32_t n = static_cast<int32_t>(list.items.size());
  switch (virtualKey) {
    case kKeyUp:
    case kKeyLeft:
      // Arrows move only the highlight; nothing is committed until Return or Space. From -1, Up
      // and Down both land on 0.
      if (n > 0) list.highlight = std::max(0, list.highlight - 1);
      return -1;
    case kKeyDown:
    case kKeyRight:
      if (n > 0) list.highlight = std::min(n - 1, list.highlight + 1);
      return -1;
    case kKeyHome:
      if (n > 0) list.highlight = 0;
      return -1;
    case kKeyEnd:
      if (n > 0) list.highlight = n - 1;
      return -1;
    case kKeyReturn:
    case kKeySpace: {
      list.open = false;
      // Nothing highlighted, or the same item, gives no command. Otherwise the list's id is the
      // command if Select succeeds.
      if (list.highlight < 0 || list.highlight == list.selected) return -1;
      return Select(d.handle, list.def.id, list.highlight) ? list.def.id : -1;
    }
    case kKeyEscape:
    case kKeyF4:
    case kKeyTab:
      // Tab also closes the list, and Key goes on to move focus.
      list.open = false;
      return -1;
    default:
      return -1;
  }
}

int32_t DialogManager::ArrowKey(LiveDialog& d, int step) {
  // Key calls this only after checking that d.focus >= 0.
  LiveControl& c = d.controls[d.focus];
  switch (c.def.kind) {
    case ControlKind::RadioButton: {
      // Moving within the group checks the button moved to, as a click would.
      size_t first, last;
      RadioRun(d, static_cast<size_t>(d.focus), &first, &last);
      const int32_t count = static_cast<int32_t>(last - first + 1);
      int32_t pos = d.focus - static_cast<int32_t>(first);
      // Wraps within the run and skips disabled buttons. If all the others are disabled, it comes
      // back round to the focused one.
      for (int32_t k = 0; k < count; ++k) {
        pos = (pos + step + count) % count;
        if (Focusable(d.controls[first + pos])) break;
      }
      const int32_t id = d.controls[first + pos].def.id;
      return Click(d.handle, id) ? id : -1;
    }
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      return MoveSelection(c, step) ? c.def.id : -1;
    default: {
      // Other kinds treat arrows like Tab and Shift-Tab.
      int32_t to = NextStop(d, d.focus, step);
      if (to >= 0) d.focus = to;
      return -1;
    }
  }
}

int32_t DialogManager::Key(DialogHandle dialog, uint32_t virtualKey, bool shift) {
  LiveDialog* d = Find(dialog);
  if (!d || !d->enabled || d->ended) return -1;
  SettleFocus(*d);
  // An open drop-down takes every key first. Only Tab falls through as well.
  if (LiveControl* list = OpenList(*d)) {
    int32_t command = OpenListKey(*d, *list, virtualKey);
    if (virtualKey != kKeyTab) return command;
  }
  if (d->focus < 0) return -1;
  LiveControl& c = d->controls[d->focus];
  switch (virtualKey) {
    case kKeyTab: {
      // Navigation keys set focusShown so the backend can show the mark; F4 and Return do not set
      // it.
      d->focusShown = true;
      int32_t to = NextStop(*d, d->focus, shift ? -1 : +1);
      if (to >= 0) d->focus = to;
      return -1;
    }
    case kKeyLeft:
    case kKeyUp:
      d->focusShown = true;
      return ArrowKey(*d, -1);
    case kKeyRight:
    case kKeyDown:
      d->focusShown = true;
      return ArrowKey(*d, +1);
    case kKeySpace:
      d->focusShown = true;
      if (c.def.kind == ControlKind::DropDownList) {
        SetDropDownOpen(dialog, c.def.id, true);
        return -1;
      }
      if (c.def.kind == ControlKind::ListBox) return -1;
      return Click(dialog, c.def.id) ? c.def.id : -1;
    case kKeyF4:
      if (c.def.kind == ControlKind::DropDownList) SetDropDownOpen(dialog, c.def.id, true);
      return -1;
    case kKeyReturn: {
      if (c.def.kind == ControlKind::PushButton) return Click(dialog, c.def.id) ? c.def.id : -1;
      // Return on a control that is not a push button presses the first push button flagged
      // kControlDefault, in template order.
      for (auto& b : d->controls)
        if (b.def.kind == ControlKind::PushButton && (b.def.flags & kControlDefault))
          return Click(dialog, b.def.id) ? b.def.id : -1;
      return -1;
    }
    default:
      return -1;
  }
}

}  // namespace platform
