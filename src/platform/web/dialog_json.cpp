// The dialog template and its live state as JSON for the page. Plain C++.
#include <cstdio>
#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/web/html_dialogs.h"

namespace platform::web::html_dialogs {

namespace {

void Quote(std::string* out, const std::string& s) {
  *out += '"';
  // The bytes are read as unsigned char, so values from 0x80 up are not seen as negative.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      *out += buf;
    } else if (c >= 0x80) {
      // The game's texts are Latin-1; JSON wants UTF-8.
      *out += static_cast<char>(0xC0 | (c >> 6));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out += static_cast<char>(c);
    }
  }
  *out += '"';
}

// Gives the kind names the page reads from the "kind" field.
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return "static";
    case ControlKind::CenteredStatic: return "centered";
    case ControlKind::GroupBox: return "group";
    case ControlKind::RadioButton: return "radio";
    case ControlKind::CheckBox: return "check";
    case ControlKind::PushButton: return "button";
    case ControlKind::ListBox: return "list";
    case ControlKind::DropDownList: return "dropdown";
    case ControlKind::Icon: return "icon";
  }
  // A value outside the enumerators is shown as a plain static.
  return "static";
}

// Writes "name":v with no separator, so the callers add the commas around it.
void Number(std::string* out, const char* name, long v) {
  *out += '"';
  *out += name;
  *out += "\":" + std::to_string(v);
}

}  // namespace

std::string TemplateJson(const LiveDialog& d) {
  // The handle lets the page match later sync and close calls to this dialog.
  std::string out = "{\"handle\":" + std::to_string(d.handle) + ",\"caption\":";
  Quote(&out, d.tmpl.caption);
  out += ",";
  Number(&out, "width", d.tmpl.width);
  out += ",";
  Number(&out, "height", d.tmpl.height);
  // A modeless dialog only shows what the game is doing (the key capture);
  // the keyboard stays the game's while it is on top.
  out += d.modal ? ",\"modeless\":false" : ",\"modeless\":true";
  out += ",\"controls\":[";
  // Each control flagged kControlGroupStart begins the next group number, and controls before the
  // first such flag are group 0. With the flag on controls 0 and 3, the groups run 1,1,1,2.
  int group = 0;
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const DialogControl& c = d.controls[i].def;
    if (c.flags & kControlGroupStart) ++group;
    // A comma goes before every control except the first.
    if (i) out += ",";
    out += "{";
    Number(&out, "id", c.id);
    out += ",\"kind\":\"";
    out += KindName(c.kind);
    out += "\",\"text\":";
    Quote(&out, c.text);
    out += ",";
    Number(&out, "x", c.x);
    out += ",";
    Number(&out, "y", c.y);
    out += ",";
    Number(&out, "w", c.width);
    out += ",";
    Number(&out, "h", c.height);
    out += ",";
    Number(&out, "group", group);
    // The default mark is sent only for push buttons, even if other kinds carry the flag.
    if (c.kind == ControlKind::PushButton && (c.flags & kControlDefault)) out += ",\"default\":true";
    // Pixels are sent only when the buffer holds exactly width times height times 4 bytes. A 32x32
    // icon needs 4096 bytes. Otherwise the icon key is left out.
    if (c.kind == ControlKind::Icon && c.icon.width > 0 &&
        c.icon.rgba.size() == static_cast<size_t>(c.icon.width) * c.icon.height * 4) {
      out += ",\"icon\":{";
      Number(&out, "w", c.icon.width);
      out += ",";
      Number(&out, "h", c.icon.height);
      out += ",\"rgba\":[";
      // The pixels go out as a flat array of numbers, four for each pixel.
      for (size_t k = 0; k < c.icon.rgba.size(); ++k) {
        if (k) out += ",";
        out += std::to_string(c.icon.rgba[k]);
      }
      out += "]}";
    }
    out += "}";
  }
  out += "]}";
  return out;
}

// The controls are listed in the same order as in TemplateJson, so the page matches each state to
// its control by index.
std::string StateJson(const LiveDialog& d) {
  std::string out = "{\"enabled\":";
  out += d.enabled ? "true" : "false";
  out += ",\"controls\":[";
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const LiveControl& c = d.controls[i];
    if (i) out += ",";
    out += "{\"checked\":";
    out += c.checked ? "true" : "false";
    out += ",\"enabled\":";
    out += c.enabled ? "true" : "false";
    out += ",\"text\":";
    Quote(&out, c.text);
    out += ",\"items\":[";
    for (size_t k = 0; k < c.items.size(); ++k) {
      if (k) out += ",";
      Quote(&out, c.items[k]);
    }
    out += "],";
    // The selected index is passed on exactly as DialogManager holds it.
    Number(&out, "selected", c.selected);
    out += "}";
  }
  out += "]}";
  return out;
}

}  // namespace platform::web::html_dialogs
