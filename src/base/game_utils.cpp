// The game's shared utilities.
#include "base/game_utils.h"

#include <cstring>

#include "display/screen.h"
#include "platform/platform.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"

namespace {

constexpr uint32_t kSeedStart = 0x520A5D10;

uint32_t gSeed = kSeedStart;
uint32_t gCounter = 0;

// The STRING resource of an id, or null when there is none.
const char* FindString(uint32_t id, uint32_t* length) {
  const uint8_t* data = nullptr;
  *length = 0;
  if (id > 0xFFFF) return nullptr;
  if (Failed(FindResourceData("STRING", static_cast<uint16_t>(id), &data, length))) {
    return nullptr;
  }
  return reinterpret_cast<const char*>(data);
}

// Decimal digits of value, most significant first; no terminator.
size_t FormatNumber(int32_t value, char* out) {
  int64_t v = value;
  size_t n = 0;
  if (v < 0) {  // the game never asks; keep the sign rather than garbage
    out[n++] = '-';
    v = -v;
  }
  char digits[16];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (count > 0) out[n++] = digits[--count];
  return n;
}

}  // namespace

int32_t Random16() {
  ++gCounter;
  gSeed = ((gSeed * 8u) ^ (gSeed >> 2) ^ gCounter) & 0xFFFFu;
  return static_cast<int32_t>(gSeed);
}

void ResetRandom16() {
  gSeed = kSeedStart;
  gCounter = 0;
}

int32_t IntAbs(int32_t value) { return value < 0 ? -value : value; }

// The product wraps every 2^32 / 16 ms (about 74.6 hours), as it always has.
uint32_t TicksFromMilliseconds(uint32_t ms) { return ms * 16u / 1000u; }

uint32_t GameTicks() { return TicksFromMilliseconds(platform::Os().Clock().TickCount()); }

void* GameAlloc(uint32_t size) { return gMalloc ? gMalloc->Alloc(size) : nullptr; }

void GameFree(void* block) {
  if (gMalloc) gMalloc->Free(block);
}

void LoadGameString(uint32_t id, char* buffer, int32_t bufferSize) {
  if (bufferSize <= 0) return;
  uint32_t length = 0;
  const char* text = FindString(id, &length);
  // The string loader is handed the size minus one, and keeps a byte of
  // that for the terminator.
  uint32_t room = bufferSize >= 2 ? static_cast<uint32_t>(bufferSize - 2) : 0;
  uint32_t n = text ? (length < room ? length : room) : 0;
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

int32_t LoadCountedString(uint32_t id, CountedString* out) {
  uint32_t length = 0;
  const char* text = FindString(id, &length);
  uint32_t n = text ? (length < 254 ? length : 254) : 0;
  out[0] = static_cast<uint8_t>(n);
  if (n) std::memcpy(out + 1, text, n);
  return static_cast<int32_t>(n);
}

void TextToCounted(const char* text, CountedString* out) {
  size_t n = std::strlen(text);
  if (n > 255) n = 255;  // what a length byte can say
  out[0] = static_cast<uint8_t>(n);
  std::memcpy(out + 1, text, n);
}

void CountedToText(const CountedString* counted, char* out) {
  std::memcpy(out, counted + 1, counted[0]);
  out[counted[0]] = '\0';
}

void CopyCounted(const CountedString* source, CountedString* destination) {
  std::memmove(destination, source, static_cast<size_t>(source[0]) + 1);
}

void CopyText(const char* source, char* destination) { std::strcpy(destination, source); }

char* DuplicateText(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(GameAlloc(static_cast<uint32_t>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void AppendText(char* destination, const char* source) { std::strcat(destination, source); }

void NumberToCounted(int32_t value, CountedString* out) {
  out[0] = static_cast<uint8_t>(FormatNumber(value, reinterpret_cast<char*>(out + 1)));
}

void NumberToText(int32_t value, char* out) { out[FormatNumber(value, out)] = '\0'; }

Status LoadResourceBytes(uint32_t typeCode, uint32_t id, uint8_t** block, uint32_t* size) {
  IStream* stream = nullptr;
  Status status = gResourceLoader->LoadResourceStream(typeCode, id, 0, &stream);
  if (Failed(status)) return status;
  uint32_t length = 0;
  status = GetStreamSize(stream, &length);
  if (Failed(status)) {
    stream->Release();
    return status;
  }
  auto* bytes = static_cast<uint8_t*>(GameAlloc(length));
  if (!bytes) {
    status = E_OUTOFMEMORY;
  } else {
    status = stream->Read(bytes, length, nullptr);
    if (Failed(status)) {
      GameFree(bytes);  // the caller gets nothing to free on failure
    } else {
      *block = bytes;
      *size = length;
    }
  }
  stream->Release();
  return status;
}

void FreeResourceBytes(void* block) { GameFree(block); }

Status LockBackBuffer() {
  if (!gFrameBuffer) return E_FAIL;  // no display: the drawing pass is skipped
  uint8_t* bits = nullptr;
  return gFrameBuffer->Lock(&bits, nullptr);
}

void UnlockBackBuffer() {
  if (gFrameBuffer) gFrameBuffer->Unlock();
}
