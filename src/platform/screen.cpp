// The vertical blanks of the run, counted where every backend's screen
// device waits for one.
#include "platform/screen.h"

namespace platform {

namespace {
int64_t gVerticalBlanks = 0;
}  // namespace

int32_t ScreenDevice::WaitForVerticalBlank() {
  const int32_t status = WaitForBlank();
  ++gVerticalBlanks;
  return status;
}

int64_t VerticalBlanks() { return gVerticalBlanks; }
void ResetVerticalBlanks() { gVerticalBlanks = 0; }

}  // namespace platform
