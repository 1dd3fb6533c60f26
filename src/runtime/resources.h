// Resources: the generated table, the run-length codec and the shared
// resource functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/interfaces.h"

// One packed resource, as the packer emits it into the generated table.
struct ResourceEntry {
  const char* type;  // four-character type name, e.g. "SP16", or "STRING", "DIALOG", "BITMAP", "ICON"
  uint16_t id;
  const uint8_t* data;
  uint32_t size;
};

// The generated table (tools/rescomp).
extern const ResourceEntry kResourceTable[];
extern const size_t kResourceCount;

// Type code (first letter in the most significant byte) to its name: four
// bytes then a terminating zero.
void TypeCodeName(uint32_t typeCode, char name[5]);
constexpr uint32_t MakeTypeCode(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// Expands the packets of input. With a null output it only counts. A packet
// that runs past the end of the input stops at the end of the input.
void DecodeRunLength(const uint8_t* input, size_t inputLength, uint8_t* output,
                     size_t* outputLength);
// The matching encoder (used by the packer).
std::vector<uint8_t> EncodeRunLength(const uint8_t* input, size_t length);

// Finds a resource's bytes by type name and id. S_OK or E_FAIL. `size` may
// be null.
Status FindResourceData(const char* type, uint16_t id, const uint8_t** data, uint32_t* size);

// Tests: look resources up in `table` instead of the generated one; a null
// table brings the generated one back.
void OverrideResourceTable(const ResourceEntry* table, size_t count);

Status GetStreamSize(IStream* stream, uint32_t* size);

// A memory stream that owns a copy of the bytes (position 0).
Status CreateMemoryStream(const uint8_t* data, size_t size, IStream** out);
// A memory stream that takes over `block` (from ObjectAlloc, at least `size`
// bytes) and frees it with its last reference. On failure the block is freed
// and out is null.
Status CreateMemoryStreamOnBlock(uint8_t* block, size_t size, IStream** out);
