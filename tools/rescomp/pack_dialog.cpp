// The dialog packing kind: a readable template text becomes a DIALOG
// resource in the layout described in settings/dialog_template.h.
//
// Template text, one statement per line, '#' starts a comment:
//   caption "TEXT"
//   size WIDTH HEIGHT
//   font "NAME" POINTS
//   KIND ID X Y WIDTH HEIGHT "TEXT" [group] [vscroll] [default] [icon=ID]
// KIND is static, centered-static, group-box, radio, check, button, list,
// dropdown or icon; ID is a number or '-' for a control never addressed.
#include <map>

#include "packer.h"
#include "platform/platform.h"

namespace rescomp {
namespace {

using platform::ControlKind;

// The table is built once, on the first call. Any first word that is not caption, size or font
// must be one of these keys, or the statement is rejected.
const std::map<std::string, ControlKind>& Kinds() {
  static const std::map<std::string, ControlKind> kinds = {
      {"static", ControlKind::Static},       {"centered-static", ControlKind::CenteredStatic},
      {"group-box", ControlKind::GroupBox},  {"radio", ControlKind::RadioButton},
      {"check", ControlKind::CheckBox},      {"button", ControlKind::PushButton},
      {"list", ControlKind::ListBox},        {"dropdown", ControlKind::DropDownList},
      {"icon", ControlKind::Icon},
  };
  return kinds;
}

// Splits a line into words and "quoted texts" (\" and \\ escape inside).
bool Tokenize(const std::string& line, std::vector<std::string>* words, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        // A backslash takes the next character as it is. A backslash that ends the line escapes
        // nothing, so the text stays unterminated and an error is reported.
        if (line[i] == '\\' && i + 1 < line.size()) {
          text += line[++i];
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          text += line[i];
        }
      }
      if (!closed) {
        *error = "unterminated text";
        return false;
      }
      words->push_back("\"" + text);  // the quote marks a text
    } else {
      // A bare word ends at a space, a tab or '#', so "x#y" yields "x" and the rest is a comment.
      // A quote inside a bare word stays part of that word.
      size_t end = line.find_first_of(" \t#", i);
      if (end == std::string::npos) end = line.size();
      words->push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// A bare word can never start with '"' because that case is taken by the quoted branch, so the
// marker still identifies an empty text, whose token is just "\"".
bool IsText(const std::string& word) { return !word.empty() && word[0] == '"'; }

// The whole word must be a decimal number within min..max. On failure *value is left unchanged,
// which is why the callers preset id and the other values.
bool Number(const std::string& word, long min, long max, long* value) {
  if (word.empty() || IsText(word)) return false;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  *value = v;
  return true;
}

// U16 writes the low byte first and keeps only 16 bits, so an X of -1 is stored as 0xFF 0xFF. Str
// writes a length byte and then the characters, with no terminator.
class Writer {
 public:
  void U8(long v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(long v) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  bool Str(const std::string& s, std::string* error) {
    if (s.size() > 255) {
      *error = "text longer than 255 characters";
      return false;
    }
    U8(static_cast<long>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return true;
  }
  std::vector<uint8_t> bytes;
};

// Statements may come in any order, and a later caption, size or font replaces an earlier one.
// Controls are written to their own buffer as they are read, because their count is only known
// after the loop.
bool PackDialog(const Context& context, const Line& line, std::vector<Packed>* out,
                std::string* error) {
  Packed p;
  std::string text;
  if (!StartPacked(line, &p, error) || !ReadSource(context, line, &text, error)) return false;

  std::string caption, fontName;
  long width = -1, height = -1, fontSize = -1;
  Writer controls;
  long count = 0;
  int n = 0;
  for (const std::string& l : SplitLines(text)) {
    ++n;
    // The lambda reads n by reference, so each error carries the source file and the current line
    // number.
    auto fail = [&](const std::string& why) {
      *error = line.source + ":" + std::to_string(n) + ": " + why;
      return false;
    };
    std::vector<std::string> w;
    if (!Tokenize(l, &w, error)) return fail(*error);
    if (w.empty()) continue;
    if (w[0] == "caption") {
      if (w.size() != 2 || !IsText(w[1])) return fail("expected caption \"TEXT\"");
      caption = w[1].substr(1);
    } else if (w[0] == "size") {
      if (w.size() != 3 || !Number(w[1], 1, 32767, &width) || !Number(w[2], 1, 32767, &height)) {
        return fail("expected size WIDTH HEIGHT");
      }
    } else if (w[0] == "font") {
      if (w.size() != 3 || !IsText(w[1]) || !Number(w[2], 1, 72, &fontSize)) {
        return fail("expected font \"NAME\" POINTS");
      }
      fontName = w[1].substr(1);
    } else {
      auto kind = Kinds().find(w[0]);
      if (kind == Kinds().end()) return fail("unknown statement '" + w[0] + "'");
      // id stays -1 for '-', and U16 stores that as 0xFFFF.
      long id = -1, x, y, cw, ch;
      if (w.size() < 7 || (w[1] != "-" && !Number(w[1], 0, 32767, &id)) ||
          !Number(w[2], -32768, 32767, &x) || !Number(w[3], -32768, 32767, &y) ||
          !Number(w[4], 0, 32767, &cw) || !Number(w[5], 0, 32767, &ch) || !IsText(w[6])) {
        return fail("expected KIND ID X Y WIDTH HEIGHT \"TEXT\" [OPTIONS]");
      }
      long flags = 0, icon = 0;
      for (size_t k = 7; k < w.size(); ++k) {
        if (w[k] == "group") {
          flags |= platform::kControlGroupStart;
        } else if (w[k] == "vscroll") {
          flags |= platform::kControlVScroll;
        } else if (w[k] == "default" && kind->second == ControlKind::PushButton) {
          flags |= platform::kControlDefault;
        } else if (w[k].rfind("icon=", 0) == 0 && Number(w[k].substr(5), 1, 65535, &icon)) {
        } else {
          return fail("unknown option '" + w[k] + "'");
        }
      }
      // icon= has a minimum of 1, so 0 means the option is absent. An icon control without it
      // fails here, and so does any other kind that has it.
      if ((kind->second == ControlKind::Icon) != (icon != 0)) {
        return fail("an icon control, and only one, takes icon=ID");
      }
      // Each record is 14 fixed bytes (id, kind, flags, x, y, width, height, icon), followed by a
      // length byte and the text.
      controls.U16(id);
      controls.U8(static_cast<long>(kind->second));
      controls.U8(flags);
      controls.U16(x);
      controls.U16(y);
      controls.U16(cw);
      controls.U16(ch);
      controls.U16(icon);
      if (!controls.Str(w[6].substr(1), error)) return fail(*error);
      ++count;
    }
  }
  // The size statement sets width and height together, so checking width covers both. A missing
  // caption is allowed and packs as an empty text.
  if (width < 0 || fontSize < 0) {
    *error = line.source + ": needs a size and a font";
    return false;
  }
  // The header (width, height, font points, control count, caption, font name) is placed before
  // all the control records.
  Writer all;
  all.U16(width);
  all.U16(height);
  all.U16(fontSize);
  all.U16(count);
  if (!all.Str(caption, error) || !all.Str(fontName, error)) return false;
  p.bytes = std::move(all.bytes);
  p.bytes.insert(p.bytes.end(), controls.bytes.begin(), controls.bytes.end());
  out->push_back(std::move(p));
  return true;
}

Register dialog("dialog", PackDialog);

}  // namespace
}  // namespace rescomp
