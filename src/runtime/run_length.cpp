#include <cstring>

#include "runtime/resources.h"

void DecodeRunLength(const uint8_t* input, size_t inputLength, uint8_t* output,
                     size_t* outputLength) {
  size_t in = 0;
  size_t count = 0;
  while (in < inputLength) {
    uint8_t c = input[in++];
    if (c < 0x80) {
      size_t n = static_cast<size_t>(c) + 1;
      if (n > inputLength - in) n = inputLength - in;  // a short packet ends the input
      if (output) std::memcpy(output + count, input + in, n);
      in += n;
      count += n;
    } else {
      if (in >= inputLength) break;
      uint8_t value = input[in++];
      size_t n = static_cast<size_t>(c - 0x80) + 1;
      if (output) std::memset(output + count, value, n);
      count += n;
    }
  }
  if (outputLength) *outputLength = count;
}

std::vector<uint8_t> EncodeRunLength(const uint8_t* input, size_t length) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < length) {
    size_t run = 1;
    while (i + run < length && run < 128 && input[i + run] == input[i]) ++run;
    if (run >= 3 || (run == 2 && i + run == length)) {
      out.push_back(static_cast<uint8_t>(0x80 + run - 1));
      out.push_back(input[i]);
      i += run;
      continue;
    }
    // Literal run up to the next repeat of three or more.
    size_t start = i;
    size_t n = 0;
    while (i < length && n < 128) {
      if (i + 2 < length && input[i] == input[i + 1] && input[i] == input[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), input + start, input + start + n);
  }
  return out;
}
