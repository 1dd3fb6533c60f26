// Resources: lookup in the generated table and the loader's streams.
#include <cstring>

#include "runtime/resources.h"
#include "runtime/runtime_pairs.h"

namespace {

// When set, lookups use this table in place of the generated one.
const ResourceEntry* gTable = nullptr;  // null: the generated table
size_t gTableCount = 0;

}  // namespace

void OverrideResourceTable(const ResourceEntry* table, size_t count) {
  gTable = table;
  // A null table also clears the count, so the generated table comes back in full.
  gTableCount = table ? count : 0;
}

// Inverse of MakeTypeCode: the top byte becomes the first letter, so MakeTypeCode("SP16") turns
// back into "SP16".
void TypeCodeName(uint32_t typeCode, char name[5]) {
  name[0] = static_cast<char>(typeCode >> 24);
  name[1] = static_cast<char>(typeCode >> 16);
  name[2] = static_cast<char>(typeCode >> 8);
  name[3] = static_cast<char>(typeCode);
  name[4] = '\0';
}

Status FindResourceData(const char* type, uint16_t id, const uint8_t** data, uint32_t* size) {
  const ResourceEntry* table = gTable ? gTable : kResourceTable;
  size_t count = gTable ? gTableCount : kResourceCount;
  for (size_t i = 0; i < count; ++i) {
    const ResourceEntry& e = table[i];
    // Entries without data are skipped, and the first entry that matches wins.
    if (e.id == id && e.data && std::strcmp(e.type, type) == 0) {
      *data = e.data;
      if (size) *size = e.size;
      return S_OK;
    }
  }
  return E_FAIL;
}

Status GetStreamSize(IStream* stream, uint32_t* size) {
  StreamStat stat;
  Status status = stream->Stat(&stat);
  // Stream sizes above 32 bits are cut down to fit.
  if (Succeeded(status)) *size = static_cast<uint32_t>(stat.size);
  return status;
}

Status RuntimeLoader::LoadResourceStream(uint32_t typeCode, uint32_t id, uint32_t flags,
                                         IStream** out) {
  *out = nullptr;
  char name[5];
  TypeCodeName(typeCode, name);
  const uint8_t* data = nullptr;
  uint32_t stored = 0;
  // The id is cut to 16 bits, so 0x10001 finds the resource with id 1.
  if (Failed(FindResourceData(name, static_cast<uint16_t>(id), &data, &stored))) return E_FAIL;

  size_t size = stored;
  bool expand = (flags & ResourceRunLength) != 0;
  // A counting pass with no output sizes the block exactly before the real decode.
  if (expand) DecodeRunLength(data, stored, nullptr, &size);

  uint8_t* block = static_cast<uint8_t*>(ObjectAlloc(size ? size : 1));
  if (!block) return E_OUTOFMEMORY;
  if (expand) {
    DecodeRunLength(data, stored, block, nullptr);
  } else if (size) {
    std::memcpy(block, data, size);
  }
  IStream* stream = nullptr;
  Status status = CreateMemoryStreamOnBlock(block, size, &stream);
  if (Failed(status)) return status;
  status = stream->SetSize(size);
  if (Failed(status)) {
    // Releasing the stream frees the block too, because the stream already owns it.
    stream->Release();
    return status;
  }
  *out = stream;
  return status;
}
