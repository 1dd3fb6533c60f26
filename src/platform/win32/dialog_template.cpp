/*
 * Turns a DialogTemplate into the WORD stream of an in-memory DLGTEMPLATE, which the dialog code
 * passes to CreateDialogIndirectParamW. The header comes first: style, item count, size, caption
 * and font. After it comes one DWORD-aligned item per control. ItemStyle picks each control's
 * predefined class and style bits, and PutDword and PutText append double words and
 * zero-terminated UTF-16 text.
 */
#include "platform/win32/dialog_template.h"

#include <algorithm>

namespace platform::win32 {

namespace {

// The predefined window classes of a template item.
constexpr WORD kButton = 0x0080;
constexpr WORD kStatic = 0x0082;
constexpr WORD kListBox = 0x0083;
constexpr WORD kComboBox = 0x0085;
// A drop-down list's rectangle holds the list it drops, in dialog units.
constexpr int32_t kDroppedHeight = 80;

// Items must start on a DWORD boundary, and the vector counts WORDs, so an odd count gets one zero
// WORD of padding: 13 WORDs become 14.
void Align(std::vector<WORD>* out) {
  if (out->size() % 2) out->push_back(0);  // DWORD boundary
}

// Low word first, as a DWORD lies in the template.
void PutDword(std::vector<WORD>* out, DWORD v) {
  out->push_back(LOWORD(v));
  out->push_back(HIWORD(v));
}

// One UTF-16 unit per WORD, then a terminating zero; an empty string writes only the zero, which
// the template reads as no text.
void PutText(std::vector<WORD>* out, const std::string& text) {
  for (wchar_t c : Wide(text)) out->push_back(static_cast<WORD>(c));
  out->push_back(0);
}

// Returns the style and writes the class to *cls; a kind not in the switch falls back to a plain
// static.
DWORD ItemStyle(const DialogControl& c, WORD* cls) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (c.flags & kControlGroupStart) style |= WS_GROUP;
  switch (c.kind) {
    case ControlKind::Static: *cls = kStatic; return style | SS_LEFT | SS_NOPREFIX;
    case ControlKind::CenteredStatic: *cls = kStatic; return style | SS_CENTER | SS_NOPREFIX;
    case ControlKind::Icon: *cls = kStatic; return style | SS_ICON;
    case ControlKind::GroupBox: *cls = kButton; return style | BS_GROUPBOX;
    case ControlKind::RadioButton: *cls = kButton; return style | BS_RADIOBUTTON | WS_TABSTOP;
    case ControlKind::CheckBox: *cls = kButton; return style | BS_CHECKBOX | WS_TABSTOP;
    case ControlKind::PushButton:
      *cls = kButton;
      return style | WS_TABSTOP | ((c.flags & kControlDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::ListBox:
      *cls = kListBox;
      // LBS_NOINTEGRALHEIGHT keeps the box at the template's height rather than shrinking it to
      // whole rows.
      return style | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
             ((c.flags & kControlVScroll) ? WS_VSCROLL : 0);
    case ControlKind::DropDownList:
      *cls = kComboBox;
      return style | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  }
  *cls = kStatic;
  return style;
}

}  // namespace

// Only the non-modal case adds DS_NOIDLEMSG; everything else is shared.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog, bool modal) {
  std::vector<WORD> out;
  const DWORD style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_CENTER | DS_MODALFRAME |
                      (modal ? 0 : DS_NOIDLEMSG);
  PutDword(&out, style);
  PutDword(&out, 0);  // extended style
  // The loop below writes exactly one item per control, so this count matches what follows.
  out.push_back(static_cast<WORD>(dialog.controls.size()));
  // Zero placement is harmless because DS_CENTER places the dialog.
  out.push_back(0);  // x, y: centred
  out.push_back(0);
  out.push_back(static_cast<WORD>(dialog.width));
  out.push_back(static_cast<WORD>(dialog.height));
  out.push_back(0);  // no menu
  out.push_back(0);  // the dialog class
  PutText(&out, dialog.caption);
  // The system's dialog font, whose units are the template's: 1.5 px across
  // and 1.625 px down at its usual size.
  out.push_back(static_cast<WORD>(dialog.fontSize > 0 ? dialog.fontSize : 8));
  // With DS_SETFONT, the point size is followed by the typeface name.
  PutText(&out, "MS Shell Dlg");
  for (const DialogControl& c : dialog.controls) {
    Align(&out);
    WORD cls = kStatic;
    PutDword(&out, ItemStyle(c, &cls));
    PutDword(&out, 0);
    out.push_back(static_cast<WORD>(c.x));
    out.push_back(static_cast<WORD>(c.y));
    out.push_back(static_cast<WORD>(c.width));
    // A height of 12 becomes 80, so the list has room to drop; a height of 100 stays 100.
    const int32_t height =
        c.kind == ControlKind::DropDownList ? std::max(c.height, kDroppedHeight) : c.height;
    out.push_back(static_cast<WORD>(height));
    // A negative id is written as 0xFFFF. The dialog code then finds such icons by their place
    // among the children.
    out.push_back(static_cast<WORD>(c.id < 0 ? 0xFFFF : c.id));
    // 0xFFFF then a WORD names a predefined class by ordinal rather than by string.
    out.push_back(0xFFFF);
    out.push_back(cls);
    // Icons get no text; their image is set after creation with STM_SETICON.
    PutText(&out, c.kind == ControlKind::Icon ? std::string() : c.text);
    out.push_back(0);  // no creation data
  }
  return out;
}

}  // namespace platform::win32
