// DisplayDevice: creation, interface lookup and destruction.
#include "display/display_device.h"

#include <new>

namespace {

void FreeBlock(IMalloc* allocator, void* block) {
  if (allocator && block) allocator->Free(block);
}

}  // namespace

// outer starts at this object's own identity interface.
DisplayDevice::DisplayDevice(Runtime* root) : outer(&identity), runtime(root) {}

DisplayDevice::~DisplayDevice() {
  // The font goes first. It carries its own allocator reference, so freeing it needs no
  // GetAllocator call.
  DestroyFont();
  SafeRelease(eventTarget);
  if (backBuffer) {
    backBuffer->Release();
    backBuffer = nullptr;
  }
  // The dirty list, the draw records and the sprite data came from the
  // runtime's allocator; give them back to it.
  if (dirty.rects || bank16.records || bank16.sprites || bank8.records || bank8.sprites) {
    // The allocator is fetched only when some block is held, so a device that never allocated
    // makes no query.
    IMalloc* allocator = nullptr;
    if (Succeeded(GetAllocator(&allocator))) {
      FreeBlock(allocator, dirty.rects);
      FreeBlock(allocator, bank16.records);
      FreeBlock(allocator, bank16.sprites);
      FreeBlock(allocator, bank8.records);
      FreeBlock(allocator, bank8.sprites);
      allocator->Release();
    }
  }
}

Status DisplayDevice::GetAllocator(IMalloc** out) const {
  *out = nullptr;
  // Without a runtime the caller gets E_FAIL and a null pointer.
  if (!runtime) return E_FAIL;
  return runtime->Identity()->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(out));
}

void DisplayDevice::DestroyFont() {
  if (font) {
    DestroyBitmapFont(font);
    font = nullptr;
  }
}

void DisplayDevice::UseFontStream(IMalloc* allocator, IStream* stream) {
  DestroyFont();
  font = CreateBitmapFont(allocator);
  // With a null stream the font stays empty: every width is 0 and no glyph has a picture.
  if (font && stream) LoadBitmapFont(font, stream);
}

Status DisplayIdentity::QueryInterface(const Guid& iid, void** out) {
  DisplayDevice* d = object_;
  const InterfaceEntry table[] = {
      {&IID_IUnknown, &d->identity},      {&IID_IFrameBuffer, &d->frameBuffer},
      {&IID_ISpriteBank, &d->spriteBank}, {&IID_ICanvas, &d->canvas},
      {&IID_IDisplay, &d->display},       {&IID_IPresenter, &d->presenter},
      {&IID_IEventSink, &d->eventSink},   {&IID_IMouse, &d->mouse},
      {&IID_IPalette, &d->palette},
  };
  // The identity interface answers IID_IUnknown, so every pair reports the same IUnknown.
  return QueryTable(iid, table, out);
}

Status CreateDisplayDeviceObject(Runtime* runtime, IUnknown** out) {
  *out = nullptr;
  void* block = ObjectAlloc(sizeof(DisplayDevice));
  if (!block) return E_OUTOFMEMORY;
  DisplayDevice* device = new (block) DisplayDevice(runtime);
  // The device starts with refCount 0, and this query takes its first reference into *out.
  return device->identity.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

bool RegisterDisplayDevice(Runtime* runtime) {
  return runtime->RegisterClass(CLSID_DisplayDevice, CreateDisplayDeviceObject);
}

DisplayDevice* DisplayDeviceOf(IUnknown* anyInterface) {
  if (!anyInterface) return nullptr;
  IUnknown* identity = nullptr;
  if (Failed(anyInterface->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return nullptr;
  // The cast tells a DisplayDevice apart from any other object. The identity reference is released
  // before returning, so the pointer handed back carries no reference.
  auto* ours = dynamic_cast<DisplayIdentity*>(identity);
  DisplayDevice* device = ours ? ours->object() : nullptr;
  identity->Release();
  return device;
}
