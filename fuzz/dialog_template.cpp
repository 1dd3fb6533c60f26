// Packed dialog templates and icons: refused, or parsed into controls whose
// texts and rectangles come from inside the input.
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "settings/dialog_template.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DialogTemplate dialog;
  if (ParseDialogResource(data, size, &dialog)) {
    Check(dialog.controls.size() <= size);
    for (const auto& c : dialog.controls) Check(c.text.size() <= size);
  }
  platform::Icon icon;
  if (DecodeIconResource(data, size, &icon)) Check(size >= 32 * 32 * 4);
  return 0;
}
