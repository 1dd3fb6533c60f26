/*
 * Escapes outside text for messages, turning each shown byte into either itself or one escape, and
 * marks text cut at the limit with "...".
 */
#include "platform/port/printable.h"

namespace platform {

std::string Printable(std::string_view text, size_t maxChars) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  const size_t shown = text.size() < maxChars ? text.size() : maxChars;
  // The reserve covers the shown bytes plus "..."; escapes may still grow the string past it.
  out.reserve(shown + 3);
  for (size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += kHex[c >> 4];
          // High nibble, then low: byte 0x1B is shown as \x1b.
          out += kHex[c & 15];
        }
    }
  }
  if (shown < text.size()) out += "...";
  return out;
}

std::string PrintablePath(std::string_view path) { return Printable(path, 4096); }

}  // namespace platform
