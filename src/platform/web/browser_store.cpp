/*
 * Keeps the store's values as localStorage items, one item per value, with the bytes held as
 * base64 text. Read and Write each go through a JavaScript helper. Update chains Read, the
 * caller's merge and Write.
 */
#include "platform/web/browser_store.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/port/file_store.h"

namespace platform::web::browser_store {

namespace {

// The item's name; empty for names the desktop store refuses too.
std::string ItemName(const std::string& keyPath, const std::string& valueName) {
  // Names the desktop store refuses are refused here too. For keyPath "A\B" and valueName "V", the
  // result is the prefix followed by "A/B/V".
  if (store::ValuePath(keyPath, valueName).empty()) return {};
  std::string name = "zentrova/";
  for (char c : keyPath) name += c == '\\' ? '/' : c;
  return name + "/" + valueName;
}

// Returns the item's length (-1 when missing, -2 when storage cannot be
// read) and a malloc'd copy of its bytes in *out.
EM_JS(int, ZtStoreGet, (const char* name, uint8_t** out), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(name));
    if (text === null) return -1;
    // If the text is not valid base64, atob throws, and the catch turns that into -2.
    var bytes = atob(text);
    // At least one byte is allocated, so an empty item still hands Read a pointer it can free.
    var p = _malloc(Math.max(1, bytes.length));
    for (var i = 0; i < bytes.length; i++) HEAPU8[p + i] = bytes.charCodeAt(i);
    // The pointer is written as a 32-bit word, which is the size of a pointer in the wasm heap.
    HEAPU32[out >> 2] = p;
    return bytes.length;
  } catch (e) {
    return -2;
  }
});

EM_JS(int, ZtStorePut, (const char* name, const uint8_t* data, int size), {
  try {
    var s = "";
    // Each byte becomes one character in the 0..255 range, because btoa accepts only such
    // characters.
    for (var i = 0; i < size; i++) s += String.fromCharCode(HEAPU8[data + i]);
    window.localStorage.setItem(UTF8ToString(name), btoa(s));
    return 1;
  } catch (e) {
    return 0;  // storage disabled or full
  }
});

// Caps a value at 1 MiB. This also keeps the size within the int that goes to JavaScript.
constexpr size_t kMaxValueSize = 1 << 20;

}  // namespace

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data) {
  std::string name = ItemName(keyPath, valueName);
  if (name.empty()) return kErrInvalidArg;
  uint8_t* bytes = nullptr;
  int size = ZtStoreGet(name.c_str(), &bytes);
  // A missing item and unreadable storage give different results, and Update's merge sees which
  // one it got.
  if (size == -1) return kErrNotFound;
  if (size < 0) return E_FAIL;
  // For an empty item, bytes points to the one-byte block and data ends up empty.
  data->assign(bytes, bytes + size);
  // The copy came from the wasm malloc, so Read owns it and frees it here.
  std::free(bytes);
  return S_OK;
}

int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size) {
  std::string name = ItemName(keyPath, valueName);
  // A null data pointer is accepted only when size is 0, which stores an empty item.
  if (name.empty() || size > kMaxValueSize || (size > 0 && !data)) return kErrInvalidArg;
  return ZtStorePut(name.c_str(), data, static_cast<int>(size)) ? S_OK : E_FAIL;
}

int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge) {
  std::vector<uint8_t> current, next;
  const int32_t status = Read(keyPath, valueName, &current);
  // If the item is missing or unreadable, the merge starts from nothing but is still given the
  // status.
  if (status != S_OK) current.clear();
  // When the merge declines, the stored item is left as it was.
  if (!merge(status, current, &next)) return S_FALSE;
  return Write(keyPath, valueName, next.data(), next.size());
}

}  // namespace platform::web::browser_store
