// The runtime's interfaces and identifiers, in slot order.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/object.h"

// {00000002-0000-0000-C000-000000000046}
constexpr Guid IID_IMalloc = {0x00000002, 0x0000, 0x0000,
                              {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000000C-0000-0000-C000-000000000046}
constexpr Guid IID_IStream = {0x0000000C, 0x0000, 0x0000,
                              {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {D9441546-5083-11D0-8419-00AA006150CA}
constexpr Guid IID_IRuntime = {0xD9441546, 0x5083, 0x11D0,
                               {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {D9441543-5083-11D0-8419-00AA006150CA}
constexpr Guid IID_IApplication = {0xD9441543, 0x5083, 0x11D0,
                                   {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {0FA6E8A0-58EB-11D0-8419-00AA006150CA}
constexpr Guid IID_IResourceLoader = {0x0FA6E8A0, 0x58EB, 0x11D0,
                                      {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {40934AE0-F273-11D0-A8E8-444553540000}
constexpr Guid IID_ISoundService = {0x40934AE0, 0xF273, 0x11D0,
                                    {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {F91BB480-E765-11D0-A8E8-444553540000}
constexpr Guid IID_IVideoModes = {0xF91BB480, 0xE765, 0x11D0,
                                  {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D9441544-5083-11D0-8419-00AA006150CA}
constexpr Guid IID_IStdWindow = {0xD9441544, 0x5083, 0x11D0,
                                 {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {4F7A9B40-A182-11D0-A8E6-444553540000}
constexpr Guid IID_IDisplayHost = {0x4F7A9B40, 0xA182, 0x11D0,
                                   {0xA8, 0xE6, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {18210980-5156-11D0-8419-00AA006150CA}
constexpr Guid IID_IDisplay = {0x18210980, 0x5156, 0x11D0,
                               {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {852A59C0-6B08-11D0-8419-00AA006150CA}
constexpr Guid IID_IEventSink = {0x852A59C0, 0x6B08, 0x11D0,
                                 {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCA}};
// {C627B8C0-B854-11D0-A8E8-444553540000}
constexpr Guid CLSID_StdWindow = {0xC627B8C0, 0xB854, 0x11D0,
                                  {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// ---------------------------------------------------------------------------
class IMalloc : public IUnknown {
 public:
  // Slot numbers count on from IUnknown's three, so declaration order is the table layout: moving
  // or inserting a method shifts every later slot. The runtime's own IMalloc puts a 16-byte header
  // in front of each block to hold the size asked for, and returns null when memory runs out.
  virtual void* Alloc(uint32_t size) = 0;                  // 3
  // In the runtime's IMalloc, a null block behaves as Alloc, and size 0 frees the block and
  // returns null. Any other size copies the smaller of the two sizes into a new block and frees
  // the old one: a 10-byte block resized to 4 keeps its first 4 bytes. If the new block cannot be
  // had, the old one stays valid.
  virtual void* Realloc(void* block, uint32_t size) = 0;   // 4
  virtual void Free(void* block) = 0;                      // 5
  // Reports the size asked for at Alloc, not what the heap actually handed out; 0 for a null
  // block.
  virtual uint32_t GetSize(void* block) = 0;               // 6
  // The runtime's own IMalloc answers 0 for every block, and its HeapMinimize does nothing.
  virtual int32_t DidAlloc(void* block) = 0;               // 7
  virtual void HeapMinimize() = 0;                         // 8
};

// The memory stream reports its logical size here, not the capacity it has reserved.
struct StreamStat {
  uint64_t size = 0;
};

// The memory stream's Seek fails with E_FAIL for any other origin.
enum : uint32_t { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// A memory stream over a block the stream owns.
class IStream : public IUnknown {
 public:
  // Copies as many bytes as remain after the position and moves the position past them; at or past
  // the end it reads 0 bytes and still returns S_OK.
  virtual Status Read(void* buffer, uint32_t size, uint32_t* read) = 0;         // 3
  // Writing past the end grows the stream, and any gap between the old end and the position reads
  // as zeros.
  virtual Status Write(const void* buffer, uint32_t size, uint32_t* written) = 0;  // 4
  // A target before byte 0 fails; a target past the end is allowed and takes effect on the next
  // Write.
  virtual Status Seek(int64_t offset, uint32_t origin, uint64_t* position) = 0;    // 5
  // Shrinking keeps the memory for later growth, while growing zero-fills the new bytes.
  virtual Status SetSize(uint64_t size) = 0;                                    // 6
  virtual Status Stat(StreamStat* stat) = 0;                                    // 7
};

class IRuntime : public IUnknown {
 public:
  // The class id is looked up among the factories the Runtime has registered; an unknown one gives
  // E_FAIL, and out is null whenever the call fails.
  virtual Status CreateInstance(const Guid& classId, const Guid& interfaceId, void** out) = 0;
};

class IApplication : public IUnknown {
 public:
  // Loops on ProcessMessage until the quit flag is set. After each step, while the runtime is
  // active and has an active window, it sends that window an idle event, so idle work runs only in
  // the foreground.
  virtual Status Run() = 0;                         // 3
  // Returns E_FAIL once quit is set, S_OK while active and S_FALSE in the background. When
  // inactive, or when kProcessWait is passed, it blocks in the queue rather than peeking.
  virtual Status ProcessMessage(uint32_t flags) = 0;  // 4; bit 0: wait
  // Only sets the quit flag; the pump stops at its next check, and no message is posted.
  virtual Status Quit() = 0;                        // 5
  virtual Status Reserved6(uint32_t) = 0;           // E_NOTIMPL
  virtual Status Reserved7(uint32_t) = 0;           // E_NOTIMPL
};

enum : uint32_t { kProcessWait = 1 };

// Tells LoadResourceStream to expand the stored run-length packets, so the stream holds the
// decoded bytes.
enum : uint32_t { ResourceRunLength = 1 };

class IResourceLoader : public IUnknown {
 public:
  // typeCode packs four letters, the first in the top byte (see MakeTypeCode). id is cut to 16
  // bits. An absent resource gives E_FAIL; otherwise the stream starts at position 0.
  virtual Status LoadResourceStream(uint32_t typeCode, uint32_t id, uint32_t flags,
                                    IStream** out) = 0;
};

// Handle of one platform sound buffer (22050 Hz, 8-bit unsigned, mono).
using SoundBuffer = platform::SoundBufferObject*;

class ISoundService : public IUnknown {
 public:
  virtual Status CreateSound(const void* samples, uint32_t size, SoundBuffer* out) = 0;   // 3
  virtual Status StartSound(uint32_t reserved, SoundBuffer buffer, int32_t loop) = 0;     // 4
  virtual Status StopSound(uint32_t reserved, SoundBuffer buffer) = 0;                    // 5
  virtual Status ReleaseSound(SoundBuffer buffer) = 0;                                    // 6
  virtual Status GetSoundPosition(uint32_t reserved, SoundBuffer buffer, uint32_t* play,
                                  uint32_t* write) = 0;                                   // 7
  virtual Status WriteSound(uint32_t reserved, SoundBuffer buffer, uint32_t offset,
                            const void* samples, uint32_t size) = 0;                      // 8
};

class IVideoModes : public IUnknown {
 public:
  virtual Status SetVideoMode(int32_t width, int32_t height, int32_t bits) = 0;  // 3
  virtual Status RestoreVideoMode() = 0;                                      // 4
  virtual Status GetScreenSize(int32_t* width, int32_t* height) = 0;          // 5
};

// ---------------------------------------------------------------------------
// Window object.

// Seven words: code (1 idle, 2 left button down, 3 left button up, 5 mouse
// move), x, y, and four words the window neither sets nor reads.
struct WindowEvent {
  // One of the kEvent values below.
  int32_t code = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t extra[4] = {0, 0, 0, 0};
};

enum : int32_t {
  kEventIdle = 1,
  kEventButtonDown = 2,
  kEventButtonUp = 3,
  kEventMouseMove = 5,
};

enum : uint32_t {
  StyleMaximized = 0x200,
  StyleFullScreen = 0x400,
  StyleStretch = 0x800,
};

enum : uint32_t {
  CreateFramed = 0x20,
  CreateToolFrame = 0x100,
  CreateMaximizeBox = 0x04,
};

// CreateInstance with CLSID_StdWindow puts back the previous main window when the interface cannot
// be obtained.
class IStdWindow : public IUnknown {
 public:
  virtual Status Create(uint32_t flags, int32_t x, int32_t y, int32_t width, int32_t height,
                        const char* title, int32_t isMain) = 0;       // 3
  virtual Status GetStyle(uint32_t* style) = 0;                         // 4
  virtual Status SetStyle(uint32_t style) = 0;                          // 5
  virtual Status Show(int32_t show) = 0;                                // 6
  virtual Status Activate() = 0;                                        // 7
  virtual Status SetTitle(const char* title) = 0;                       // 8
  virtual Status GetTitle(char* buffer, uint32_t size) = 0;             // 9
  virtual Status GetClientScreenRect(Rect* rect) = 0;                   // 10
  virtual Status SetClientScreenRect(const Rect* rect) = 0;             // 11
  virtual Status ClientToScreen(Point* point) = 0;                      // 12
  virtual Status Destroy() = 0;                                         // 13
};

// The two interfaces of a display that a window talks to; the display
// object itself lives above the runtime.
class StdWindow;

class IEventSink : public IUnknown {
 public:
  virtual Status OnEvent(const WindowEvent* event) = 0;  // 3
};

class IDisplay : public IUnknown {
 public:
  virtual Status SetWindow(StdWindow* window) = 0;          // 3
  virtual Status GetRect(Rect* out) = 0;                    // 4
  virtual Status SetRect(const Rect* in) = 0;               // 5
  virtual Status SetEventTarget(IEventSink* target) = 0;    // 6
  virtual Status Refresh() = 0;                             // 7
  // Slots 8 to 13 are declared only so that RestorePalette stays in slot 14.
  virtual Status Reserved8() = 0;                           // 8..13: E_NOTIMPL
  virtual Status Reserved9() = 0;
  virtual Status Reserved10() = 0;
  virtual Status Reserved11() = 0;
  virtual Status Reserved12() = 0;
  virtual Status Reserved13() = 0;
  virtual Status RestorePalette() = 0;                      // 14
};

class IDisplayHost : public IUnknown {
 public:
  virtual Status AttachDisplay(IDisplay* display) = 0;  // 3
  virtual Status DetachDisplay(IDisplay* display) = 0;  // 4, E_NOTIMPL
};
