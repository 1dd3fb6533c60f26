// Creates the display, attaches it to the main window, sets up the
// back buffer, dirty list, font and palette, and publishes the interfaces.
#include "display/screen.h"

#include <cstring>

#include "display/display_device.h"
#include "display/frame_lock.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"
#include "runtime/std_window.h"

// ScreenInit fills these globals from separate QueryInterface calls. Each one stays null if its
// query fails, and ScreenShutdown releases and nulls all five.
IFrameBuffer* gFrameBuffer = nullptr;
IPresenter* gPresenter = nullptr;
ISpriteBank* gSpriteBank = nullptr;
IMouse* gMouse = nullptr;
ICanvas* gCanvas = nullptr;

namespace {

constexpr int32_t kDirtyCapacity = 200;
constexpr uint16_t kPaletteId = 1000;

// Keeps the void** cast needed by QueryInterface in one place.
template <class T>
Status Query(IUnknown* from, const Guid& iid, T** out) {
  return from->QueryInterface(iid, reinterpret_cast<void**>(out));
}

// The display host of the runtime's main window, with a reference; null when
// there is no window.
IDisplayHost* MainWindowHost(IUnknown* display) {
  // A non-null result carries a reference that the caller must Release, as both callers do.
  DisplayDevice* device = DisplayDeviceOf(display);
  if (!device || !device->runtime || !device->runtime->mainWindow) return nullptr;
  IDisplayHost* host = nullptr;
  if (Failed(Query(device->runtime->mainWindow->Identity(), IID_IDisplayHost, &host)))
    return nullptr;
  return host;
}

void LoadGamePalette() {
  // Returns quietly when the loader, the canvas or the CLUT resource is missing. The palette is
  // reached through the canvas's IPalette.
  if (!gResourceLoader || !gCanvas) return;
  IStream* stream = nullptr;
  if (Failed(gResourceLoader->LoadResourceStream(MakeTypeCode("CLUT"), kPaletteId, 0, &stream)))
    return;
  IPalette* palette = nullptr;
  if (Succeeded(Query(gCanvas, IID_IPalette, &palette))) {
    palette->LoadPalette(stream);
    palette->Release();
  }
  stream->Release();
}

}  // namespace

Status ScreenInit() {
  if (!gRuntime) return E_FAIL;
  // The display class is registered before CreateInstance asks for it by class id.
  RegisterDisplayDevice(RuntimeObject(gRuntime));
  IDisplay* display = nullptr;
  const Status status =
      gRuntime->CreateInstance(CLSID_DisplayDevice, IID_IDisplay, reinterpret_cast<void**>(&display));
  if (Failed(status)) return status;

  const Rect frame{0, 0, kFrameWidth, kFrameHeight};
  display->SetRect(&frame);
  if (IDisplayHost* host = MainWindowHost(display)) {
    host->AttachDisplay(display);
    host->Release();
  }
  // The queries are independent of one another. A failed one leaves its global null, and
  // ScreenInit still returns the status from CreateInstance.
  if (Succeeded(Query(display, IID_IFrameBuffer, &gFrameBuffer))) {
    gFrameBuffer->CreateBuffer(kFrameWidth, kFrameHeight, 0);
  }
  if (Succeeded(Query(display, IID_IPresenter, &gPresenter))) {
    gPresenter->InitDirtyList(kDirtyCapacity, 0);
  }
  Query(display, IID_ISpriteBank, &gSpriteBank);
  Query(display, IID_IMouse, &gMouse);
  Query(display, IID_ICanvas, &gCanvas);
  // The local reference is dropped once the queries are done, leaving only the globals'
  // references.
  display->Release();

  // The font and palette need gCanvas, so they come after the queries.
  if (gCanvas) gCanvas->SelectFont("Atmos");
  LoadGamePalette();
  return status;
}

void ScreenShutdown() {
  IDisplay* display = nullptr;
  // The display is recovered through the presenter in order to detach it. Without a presenter, the
  // host is never asked to detach.
  if (gPresenter && Succeeded(Query(gPresenter, IID_IDisplay, &display))) {
    if (IDisplayHost* host = MainWindowHost(display)) {
      host->DetachDisplay(display);
      host->Release();
    }
    display->Release();
  }
  // Nulled as they go, so that nothing can reach a released interface.
  SafeRelease(gPresenter);
  SafeRelease(gFrameBuffer);
  SafeRelease(gSpriteBank);
  SafeRelease(gMouse);
  SafeRelease(gCanvas);
}

void ScreenPresent() {
  if (!gPresenter) return;
  gPresenter->AddDirtyRect(nullptr);
  gPresenter->Present();
}

void ScreenClearRows(int32_t firstRow, int32_t rowCount) {
  FrameBufferLock lock(gFrameBuffer);
  if (!lock.Locked()) return;
  uint8_t* bits = lock.Bits();
  const int32_t pitch = lock.Pitch();
  Rect frame;
  gFrameBuffer->GetSize(&frame, nullptr);
  // The requested rows are clamped to the frame, and the end is summed in 64 bits so it cannot
  // overflow. ScreenClearPlayfield (14, 466) clears rows 14 to 479, and a zero or negative count
  // clears nothing.
  const int64_t from = firstRow < frame.top ? frame.top : firstRow;
  const int64_t end = int64_t(firstRow) + rowCount;
  const int64_t to = end > frame.bottom ? frame.bottom : end;
  for (int64_t row = from; row < to; ++row) {
    // Each row clears frame.right bytes from its start, which can be less than the pitch.
    std::memset(bits + size_t(row) * pitch, 0, size_t(frame.right));
  }
}

void ScreenClearAll() { ScreenClearRows(0, kFrameHeight); }
void ScreenClearPlayfield() { ScreenClearRows(kHudRows, kFrameHeight - kHudRows); }
void ScreenClearHudBand() { ScreenClearRows(0, kHudRows); }

void ScreenDim() {
  if (!gFrameBuffer) return;
  Rect frame;
  gFrameBuffer->GetSize(&frame, nullptr);
  // Even rows keep the odd columns, odd rows the even ones: a checkerboard
  // of black over the frame.
  static constexpr uint8_t kMasks[2][4] = {{0x00, 0xFF, 0x00, 0xFF}, {0xFF, 0x00, 0xFF, 0x00}};
  // A fresh lock is taken for each row, so a failed lock skips only that row. Row & 1 picks the
  // mask row and col & 3 picks the byte.
  for (int32_t row = 0; row < frame.bottom; ++row) {
    FrameBufferLock lock(gFrameBuffer);
    if (!lock.Locked()) continue;
    uint8_t* line = lock.Bits() + size_t(row) * lock.Pitch();
    const uint8_t* mask = kMasks[row & 1];
    for (int32_t col = 0; col < frame.right; ++col) line[col] &= mask[col & 3];
  }
}
