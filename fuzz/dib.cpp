// Packed 4-bit run-length bitmaps: a bitmap is either refused or decoded to
// exactly width x height indices inside its colour table.
#include <cstdint>
#include <cstdlib>

#include "display/dib.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibImage header;
  const bool headerOk = ReadDibHeader(data, size, &header);
  // A header may ask for up to 64 M pixels, all cleared before decoding: a
  // few such inputs would take most of the run. The decoding code is the
  // same for any size, so pictures beyond four times the frame are left out.
  if (headerOk && int64_t(header.width) * header.height > 4 * 640 * 480) return 0;
  DibImage image;
  if (!DecodeDib(data, size, &image)) return 0;
  Check(headerOk);
  Check(image.width > 0 && image.height > 0);
  Check(image.colourCount >= 1 && image.colourCount <= 16);
  Check(image.pixels.size() == size_t(image.width) * size_t(image.height));
  for (uint8_t p : image.pixels) Check(p < image.colourCount);
  return 0;
}
