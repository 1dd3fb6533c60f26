// The game's shared utilities: random numbers, clock, memory, strings,
// counted strings, numbers, typed resources and the back-buffer lock.
#pragma once

#include <cstdint>

#include "runtime/object.h"

// One length byte (0..255) followed by that many characters; buffers are
// 256 bytes.
using CountedString = uint8_t;  // CountedString* points at the length byte

int32_t Random16();
void ResetRandom16();  // tests: back to the state at program start
int32_t IntAbs(int32_t value);
uint32_t GameTicks();  // sixteenths of a second
// The clock arithmetic: ms x 16 (wrapping at 2^32) / 1000.
uint32_t TicksFromMilliseconds(uint32_t ms);

void* GameAlloc(uint32_t size);
void GameFree(void* block);

void LoadGameString(uint32_t id, char* buffer, int32_t bufferSize);
int32_t LoadCountedString(uint32_t id, CountedString* out);
void TextToCounted(const char* text, CountedString* out);
void CountedToText(const CountedString* counted, char* out);
void CopyCounted(const CountedString* source, CountedString* destination);
void CopyText(const char* source, char* destination);
char* DuplicateText(const char* text);
void AppendText(char* destination, const char* source);
void NumberToCounted(int32_t value, CountedString* out);
void NumberToText(int32_t value, char* out);

Status LoadResourceBytes(uint32_t typeCode, uint32_t id, uint8_t** block, uint32_t* size);
void FreeResourceBytes(void* block);

Status LockBackBuffer();
void UnlockBackBuffer();

// LockBackBuffer for one scope; a drawing pass is skipped when it failed.
class BackBufferLock {
 public:
  BackBufferLock() : locked_(Succeeded(LockBackBuffer())) {}
  ~BackBufferLock() {
    if (locked_) UnlockBackBuffer();
  }
  BackBufferLock(const BackBufferLock&) = delete;
  BackBufferLock& operator=(const BackBufferLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  bool locked_;
};

// Resource type codes used by the game.
constexpr uint32_t kTypeSNDX = 0x534E4458;  // "SNDX"
constexpr uint32_t kTypeTEXT = 0x54455854;  // "TEXT"
constexpr uint32_t kTypeSHPE = 0x53485045;  // "SHPE"
constexpr uint32_t kTypeSP16 = 0x53503136;  // "SP16"
constexpr uint32_t kTypeSP08 = 0x53503038;  // "SP08"
constexpr uint32_t kTypeBFNT = 0x42464E54;  // "BFNT"
constexpr uint32_t kTypeCLUT = 0x434C5554;  // "CLUT"
