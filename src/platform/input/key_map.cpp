// Virtual-key to character mapping shared by both backends: the US layout,
// unshifted, letters as capitals.
#include "platform/input.h"

namespace platform {

uint32_t InputService::KeyToChar(uint32_t vk) const {
  if (vk >= 'A' && vk <= 'Z') return vk;
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 96 && vk <= 105) return '0' + (vk - 96);  // keypad digits
  switch (vk) {
    case 8: case 9: case 13: case 27: case 32: return vk;
    case 186: return ';';
    case 187: return '=';
    case 188: return ',';
    case 189: return '-';
    case 190: return '.';
    case 191: return '/';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
    default: return 0;
  }
}

}  // namespace platform
