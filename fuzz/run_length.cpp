// The run-length decoder over arbitrary packets: counting and decoding agree,
// and encoding then decoding gives the bytes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/resources.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t count = 0;
  DecodeRunLength(data, size, nullptr, &count);
  Check(count <= size * 128);
  std::vector<uint8_t> out(count + 1, 0xA5);
  size_t written = 0;
  DecodeRunLength(data, size, out.data(), &written);
  Check(written == count);
  Check(out[count] == 0xA5);  // nothing past the counted size

  std::vector<uint8_t> packed = EncodeRunLength(data, size);
  size_t back = 0;
  DecodeRunLength(packed.data(), packed.size(), nullptr, &back);
  Check(back == size);
  std::vector<uint8_t> round(back);
  DecodeRunLength(packed.data(), packed.size(), round.data(), nullptr);
  Check(size == 0 || std::memcmp(round.data(), data, size) == 0);
  return 0;
}
