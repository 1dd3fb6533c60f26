// The Runtime root object: construction, identity, CreateInstance, the
// window bookkeeping and the bootstrap module.
#include "runtime/runtime.h"

#include <new>

#include "runtime/resources.h"
#include "runtime/runtime_pairs.h"
#include "runtime/std_window.h"

// Filled in by BootstrapInit and released by BootstrapShutdown.
IRuntime* gRuntime = nullptr;
IResourceLoader* gResourceLoader = nullptr;
IApplication* gApplication = nullptr;
ISoundService* gSoundService = nullptr;
IMalloc* gMalloc = nullptr;

namespace {

constexpr const char* kWindowClassName = "StdWnd";
constexpr uint16_t kIconId = 1000;
constexpr int32_t kIconSide = 32;

}  // namespace

// The pairs are allocated with new, not ObjectAlloc, and the destructor deletes them. outer must
// point at the identity before any forwarding pair is used.
Runtime::Runtime() : pairs(new Pairs(this)) {
  outer = &pairs->identity;
  RegisterClass(CLSID_StdWindow, CreateStdWindowObject);
}

Runtime::~Runtime() {
  if (classAtom != 0) platform::Os().Windows().UnregisterWindowClass(classAtom);
  SafeRelease(directSound);
  // The palette is detached from the primary surface before either one is released.
  if (primarySurface) primarySurface->SetPalette(nullptr);
  SafeRelease(palette);
  SafeRelease(primarySurface);
  SafeRelease(directDraw);
  delete pairs;
}

IUnknown* Runtime::Identity() { return &pairs->identity; }

// Valid only for an IRuntime taken from a Runtime's own pair.
Runtime* RuntimeObject(IRuntime* runtime) {
  return static_cast<RuntimeRoot*>(runtime)->object();
}

// ---------------------------------------------------------------------------
Status RuntimeIdentity::QueryInterface(const Guid& iid, void** out) {
  Runtime::Pairs* p = object_->pairs;
  const InterfaceEntry table[] = {
      {&IID_IUnknown, &p->identity},      {&IID_IMalloc, &p->malloc},
      {&IID_IRuntime, &p->runtime},       {&IID_IApplication, &p->application},
      {&IID_IResourceLoader, &p->loader}, {&IID_ISoundService, &p->sound},
      {&IID_IVideoModes, &p->videoModes},
  };
  return QueryTable(iid, table, out);
}

// ---------------------------------------------------------------------------
Status CreateRuntime(IRuntime** out) {
  void* memory = ObjectAlloc(sizeof(Runtime));
  if (!memory) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  Runtime* runtime = new (memory) Runtime();

  // The program's icon, when the assets carry one of the expected shape.
  platform::Icon icon;
  const platform::Icon* iconPtr = nullptr;
  const uint8_t* iconData = nullptr;
  uint32_t iconSize = 0;
  // Only a 32 by 32 RGBA image, 4096 bytes, is used; any other size leaves the class without an
  // icon.
  if (Succeeded(FindResourceData("ICON", kIconId, &iconData, &iconSize)) &&
      iconSize == kIconSide * kIconSide * 4) {
    icon.width = kIconSide;
    icon.height = kIconSide;
    icon.rgba.assign(iconData, iconData + iconSize);
    iconPtr = &icon;
  }
  // A failed registration shows later, when the window cannot be created.
  runtime->classAtom =
      platform::Os().Windows().RegisterWindowClass(kWindowClassName, StdWindowProc, iconPtr);

  // This adds the caller's reference to the new Runtime.
  return runtime->Identity()->QueryInterface(IID_IRuntime, reinterpret_cast<void**>(out));
}

Status RuntimeRoot::CreateInstance(const Guid& classId, const Guid& interfaceId, void** out) {
  *out = nullptr;
  IUnknown* object = nullptr;
  // Kept so that a window made during a failed request does not stay the main window.
  StdWindow* previousMain = object_->mainWindow;
  ObjectFactory factory = nullptr;
  for (int32_t i = 0; i < object_->classCount; ++i) {
    if (object_->classes[i].id == classId) factory = object_->classes[i].factory;
  }
  if (!factory) return E_FAIL;
  Status status = factory(object_, &object);
  if (Failed(status)) return status;
  status = object->QueryInterface(interfaceId, out);
  // Drops the factory's reference. If QueryInterface failed, this Release can destroy the new
  // object.
  object->Release();
  // A window made and gone again leaves the main window as it was (its own
  // clean-up has already taken back its count).
  if (Failed(status) && classId == CLSID_StdWindow) object_->mainWindow = previousMain;
  return status;
}

// A class id already present has its factory replaced; a new one fails only once all
// kClassCapacity slots are used.
bool Runtime::RegisterClass(const Guid& classId, ObjectFactory factory) {
  for (int32_t i = 0; i < classCount; ++i) {
    if (classes[i].id == classId) {
      classes[i].factory = factory;
      return true;
    }
  }
  if (classCount == kClassCapacity) return false;
  classes[classCount++] = {classId, factory};
  return true;
}

// ---------------------------------------------------------------------------
void Runtime::WindowCreated(StdWindow* window) {
  ++windowCount;
  // The newest window becomes the main window.
  mainWindow = window;
}

void Runtime::WindowDestroyed() {
  // When the last window goes, a quit message is posted, and ProcessMessage then sets the quit
  // flag.
  if (--windowCount == 0) platform::Os().Queue().PostQuitMessage(0);
}

void Runtime::SetActive(int32_t active) {
  // Only bit 0 counts.
  if (active & 1) {
    flags |= kRuntimeActive;
  } else {
    flags &= ~kRuntimeActive;
  }
}

// ---------------------------------------------------------------------------
Status BootstrapInit() {
  Status status = CreateRuntime(&gRuntime);
  if (Failed(status)) return status;
  // These cannot fail on a Runtime.
  gRuntime->QueryInterface(IID_IResourceLoader, reinterpret_cast<void**>(&gResourceLoader));
  gRuntime->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&gApplication));
  gRuntime->QueryInterface(IID_ISoundService, reinterpret_cast<void**>(&gSoundService));
  gRuntime->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&gMalloc));
  return status;
}

void BootstrapShutdown() {
  SafeRelease(gMalloc);
  SafeRelease(gResourceLoader);
  SafeRelease(gApplication);
  SafeRelease(gSoundService);
  // The other globals are released first, so this last reference destroys the Runtime.
  SafeRelease(gRuntime);  // the last reference: the Runtime goes here
}
