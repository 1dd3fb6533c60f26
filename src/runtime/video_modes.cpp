// The screen and sound devices, display modes and the palette the Runtime
// installs on the primary surface.
#include "runtime/resources.h"
#include "runtime/runtime_pairs.h"
#include "runtime/std_window.h"

namespace {

constexpr uint32_t kSoundCoopNormal = 1;

}  // namespace

Status Runtime::CreateDevices(platform::WindowHandle window) {
  const platform::Platform& os = platform::Os();
  if (!directDraw) {
    platform::ScreenDevice* device = nullptr;
    if (Succeeded(os.Screen().CreateScreenDevice(&device))) {
      directDraw = device;  // the creation reference becomes the Runtime's
      if (Succeeded(directDraw->SetCooperativeLevel(window, platform::kCoopNormal))) {
        CreatePrimarySurface(&primarySurface);
      }
    }
  }
  if (directSound) return S_OK;
  platform::SoundDevice* sound = nullptr;
  Status status = os.Audio().CreateSoundDevice(&sound);
  if (Succeeded(status)) {
    status = sound->SetCooperativeLevel(window, kSoundCoopNormal);
    if (Succeeded(status)) {
      directSound = sound;
      directSound->AddRef();
    }
    sound->Release();
  }
  return status;
}

Status Runtime::CreatePrimarySurface(platform::Surface** out) {
  *out = nullptr;
  if (!directDraw) return E_FAIL;
  return directDraw->CreatePrimarySurface(out);
}

void Runtime::ReleasePalette() {
  if (!palette) return;
  if (primarySurface) primarySurface->SetPalette(nullptr);
  SafeRelease(palette);
}

Status Runtime::ApplyPalette() {
  if (!directDraw || !primarySurface) return E_FAIL;
  platform::PaletteObject* created = nullptr;
  Status status = directDraw->CreatePalette(paletteEntries, &created);
  if (Failed(status)) return status;
  // Detach before the old palette goes, so the surface never shows a freed one.
  primarySurface->SetPalette(nullptr);
  SafeRelease(palette);
  palette = created;
  palette->AddRef();
  status = primarySurface->SetPalette(palette);
  if (status == platform::kErrSurfaceLost) {
    status = primarySurface->Restore();
    if (Succeeded(status)) status = primarySurface->SetPalette(palette);
  }
  created->Release();
  return status;
}

Status Runtime::BuildPalette(IStream* stream) {
  uint32_t length = 0;
  Status status = GetStreamSize(stream, &length);
  if (Failed(status)) return status;
  uint32_t count = length / 3;

  IMalloc* malloc = nullptr;
  status = Identity()->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&malloc));
  if (Failed(status)) return status;
  uint8_t* colours = static_cast<uint8_t*>(malloc->Alloc(count * 3));
  if (!colours) {
    malloc->Release();
    return E_OUTOFMEMORY;
  }
  status = stream->Read(colours, count * 3, nullptr);
  if (Failed(status)) {
    malloc->Free(colours);
    malloc->Release();
    return status;
  }

  // Every slot a reserved grey, then the table's own colours from slot 0;
  // its first (black) and last (white) colours are the fixed ones.
  for (int i = 0; i < 256; ++i) {
    uint8_t level = static_cast<uint8_t>(255 - i);
    paletteEntries[i] = {level, level, level, 1};
  }
  for (uint32_t c = 1; c + 1 < count; ++c) {
    paletteEntries[c - 1] = {colours[c * 3], colours[c * 3 + 1], colours[c * 3 + 2], 1};
  }
  paletteCount = static_cast<int32_t>(count);

  status = ApplyPalette();
  malloc->Free(colours);
  malloc->Release();
  return status;
}

// ---------------------------------------------------------------------------
Status RuntimeVideoModes::SetVideoMode(int32_t width, int32_t height, int32_t bits) {
  Runtime* r = object_;
  platform::ScreenDevice* device = r->directDraw;
  if (!device) return E_FAIL;
  device->AddRef();  // held across the change, as the first-version interface was
  r->ReleasePalette();

  // The window whose place survives the change, if it is on screen.
  StdWindow* window = r->mainWindow && r->mainWindow->handle ? r->mainWindow : nullptr;
  platform::WindowHandle handle = window ? window->handle : 0;
  Rect place;
  if (window) {
    window->Interface()->GetClientScreenRect(&place);
    place.right = place.left + window->clientWidth;
    place.bottom = place.top + window->clientHeight;
  }

  device->SetCooperativeLevel(handle, platform::kCoopExclusive);
  int32_t currentWidth = 0, currentHeight = 0, currentBits = 0;
  if (Succeeded(device->GetDisplayMode(&currentWidth, &currentHeight, &currentBits))) {
    if (width <= 0 || height <= 0) {
      width = currentWidth;
      height = currentHeight;
    }
    // A refused mode leaves the screen as it was; only the palette tells.
    if (Succeeded(device->SetDisplayMode(width, height, bits))) {
      SafeRelease(r->primarySurface);
      r->CreatePrimarySurface(&r->primarySurface);
      if (r->primarySurface && window && window->clipper) {
        r->primarySurface->SetClipper(window->clipper);
      }
    }
  }
  device->SetCooperativeLevel(handle, platform::kCoopNormal);
  Status status = r->ApplyPalette();
  // The mode change may have moved the window.
  if (window) window->Interface()->SetClientScreenRect(&place);
  device->Release();
  return status;
}

Status RuntimeVideoModes::RestoreVideoMode() {
  Runtime* r = object_;
  r->ReleasePalette();
  if (!r->directDraw) return E_FAIL;
  return r->directDraw->RestoreDisplayMode();
}

Status RuntimeVideoModes::GetScreenSize(int32_t* width, int32_t* height) {
  *width = platform::Os().Windows().ScreenWidth();
  *height = platform::Os().Windows().ScreenHeight();
  return S_OK;
}
