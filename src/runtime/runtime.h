// The Runtime root object. The window and display objects hold a plain
// pointer to it and use the fields and internal operations below directly.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/interfaces.h"

class StdWindow;

enum : uint32_t {
  kRuntimeQuit = 1u << 0,
  kRuntimeActive = 1u << 1,
};

class Runtime {
 public:
  // Fields, in the order of the object.
  int32_t windowCount = 0;
  int32_t refCount = 0;
  IUnknown* outer = nullptr;
  uint32_t flags = kRuntimeActive;
  platform::ClassAtom classAtom = 0;
  StdWindow* activeWindow = nullptr;
  StdWindow* mainWindow = nullptr;
  int32_t paletteCount = 0;
  platform::PaletteEntry paletteEntries[256] = {};
  platform::ScreenDevice* directDraw = nullptr;
  platform::Surface* primarySurface = nullptr;
  platform::PaletteObject* palette = nullptr;
  platform::SoundDevice* directSound = nullptr;

  // Internal operations (not in any interface).
  void WindowCreated(StdWindow* window);
  void WindowDestroyed();
  void SetActive(int32_t active);
  Status CreateDevices(platform::WindowHandle window);
  Status CreatePrimarySurface(platform::Surface** out);
  Status BuildPalette(IStream* stream);
  Status ApplyPalette();
  void ReleasePalette();

  // The identity interface (the controlling interface of the object).
  IUnknown* Identity();

  // Defined in runtime.cpp: constructs the seven interface pairs.
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  struct Pairs;
  Pairs* pairs = nullptr;  // the seven interface pairs (runtime_pairs.h)
};

// The Runtime object behind an IRuntime that CreateRuntime handed out.
Runtime* RuntimeObject(IRuntime* runtime);

// The factory: makes the Runtime, registers the window class and stores an
// IRuntime holding the only reference.
Status CreateRuntime(IRuntime** out);

// Factories of the two object kinds that CreateInstance knows. Each stores a
// new object's IUnknown (count 1) in out.
Status CreateStdWindowObject(Runtime* runtime, IUnknown** out);
Status CreateDisplayDeviceObject(Runtime* runtime, IUnknown** out);

// The bootstrap globals (module 1).
extern IRuntime* gRuntime;
extern IResourceLoader* gResourceLoader;
extern IApplication* gApplication;
extern ISoundService* gSoundService;
extern IMalloc* gMalloc;

Status BootstrapInit();
void BootstrapShutdown();
