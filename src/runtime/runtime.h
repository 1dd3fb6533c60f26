// The Runtime root object. The window and display objects hold a plain
// pointer to it and use the fields and internal operations below directly.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/interfaces.h"

class Runtime;
class StdWindow;

// Makes a new object of one class and stores its IUnknown (count 1) in out.
using ObjectFactory = Status (*)(Runtime* runtime, IUnknown** out);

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
  // The classes CreateInstance makes: StdWindow from construction on, and
  // whatever a layer above adds (the display registers DisplayDevice).
  // False when the table is full; registering a class again replaces its
  // factory.
  bool RegisterClass(const Guid& classId, ObjectFactory factory);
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

  struct ClassEntry {
    Guid id;
    ObjectFactory factory;
  };
  static constexpr int32_t kClassCapacity = 4;
  ClassEntry classes[kClassCapacity] = {};
  int32_t classCount = 0;
};

// The Runtime object behind an IRuntime that CreateRuntime handed out.
Runtime* RuntimeObject(IRuntime* runtime);

// The factory: makes the Runtime, registers the window class and stores an
// IRuntime holding the only reference.
Status CreateRuntime(IRuntime** out);

// The window's factory, which every Runtime knows.
Status CreateStdWindowObject(Runtime* runtime, IUnknown** out);

// The bootstrap globals.
extern IRuntime* gRuntime;
extern IResourceLoader* gResourceLoader;
extern IApplication* gApplication;
extern ISoundService* gSoundService;
extern IMalloc* gMalloc;

Status BootstrapInit();
void BootstrapShutdown();
