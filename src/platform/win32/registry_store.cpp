/*
 * Reads and writes whole REG_BINARY values under HKEY_CURRENT_USER, converting the UTF-8 key path
 * and value name with Wide. Every entry point first checks the names with Allowed. Update runs a
 * read, a caller-supplied merge and a write while holding a named mutex through StoreLock, so
 * updates from several copies of the program run one after another. Read and Write on their own
 * take no lock. SystemStore hands the three functions out together as the platform's store.
 */
#include "platform/win32/registry_store.h"

#include "platform/status.h"
#include "platform/win32/win32.h"

namespace platform::win32::registry {

namespace {

// 16 << 20 is 16 × 1,048,576 = 16,777,216 bytes; larger values are refused on both read and write.
constexpr DWORD kMaxValueSize = 16u << 20;
// A copy that holds the store longer than this is stuck; the other goes on.
constexpr DWORD kLockWaitMs = 10000;

// A key path of names between single backslashes, a value name that is not
// empty: anything else is no place in the store.
bool Allowed(const std::string& keyPath, const std::string& valueName) {
  if (keyPath.empty() || valueName.empty() || keyPath.front() == '\\' || keyPath.back() == '\\')
    return false;
  if (keyPath.find("\\\\") != std::string::npos) return false;
  // An embedded NUL would cut the name short once it reaches the system's C strings.
  return keyPath.find('\0') == std::string::npos && valueName.find('\0') == std::string::npos;
}

class StoreLock {
 public:
  // Every StoreLock opens the same named mutex in the session's Local namespace, creating it if no
  // copy has yet. If that fails, the lock stays unheld.
  StoreLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\zentrova-store")) {
    if (mutex_) {
      DWORD r = WaitForSingleObject(mutex_, kLockWaitMs);
      // An abandoned mutex, left by a copy that ended while holding it, still counts as taken. A
      // timeout after kLockWaitMs leaves held_ false, and the caller goes on without the lock.
      held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
  }
  // The mutex is released only if it was acquired; the handle is closed in any case.
  ~StoreLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

}  // namespace

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data) {
  if (!Allowed(keyPath, valueName)) return kErrInvalidArg;
  HKEY key = nullptr;
  // The key is opened with query rights only. A missing key becomes kErrNotFound, and any other
  // failure becomes E_FAIL.
  LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, Wide(keyPath).c_str(), 0, KEY_QUERY_VALUE, &key);
  if (r == ERROR_FILE_NOT_FOUND) return kErrNotFound;
  if (r != ERROR_SUCCESS) return E_FAIL;
  const std::wstring name = Wide(valueName);
  DWORD type = 0, size = 0;
  // The first query passes no buffer, only to learn the type and size.
  r = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  int32_t status = S_OK;
  if (r == ERROR_FILE_NOT_FOUND) {
    status = kErrNotFound;
  } else if (r != ERROR_SUCCESS || type != REG_BINARY || size > kMaxValueSize) {
    status = E_FAIL;
  } else {
    // A zero-length value passes a null buffer. The size returned by the second query is what
    // bytes is cut down to.
    std::vector<uint8_t> bytes(size);
    r = RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes.empty() ? nullptr : bytes.data(),
                         &size);
    if (r == ERROR_SUCCESS && type == REG_BINARY) {
      bytes.resize(size);
      // data is replaced only on success, so on any failure the caller's vector keeps its
      // contents.
      data->swap(bytes);
    } else {
      status = E_FAIL;
    }
  }
  RegCloseKey(key);
  return status;
}

int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size) {
  if (!Allowed(keyPath, valueName)) return kErrInvalidArg;
  // A null data pointer is accepted only for an empty value.
  if (size > kMaxValueSize || (size > 0 && data == nullptr)) return kErrInvalidArg;
  HKEY key = nullptr;
  // Opens the key, or creates it along with any missing parents, with set rights only.
  LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, Wide(keyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                           nullptr, &key, nullptr);
  if (r != ERROR_SUCCESS) return E_FAIL;
  r = RegSetValueExW(key, Wide(valueName).c_str(), 0, REG_BINARY, data, static_cast<DWORD>(size));
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? S_OK : E_FAIL;
}

int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge) {
  if (!Allowed(keyPath, valueName) || !merge) return kErrInvalidArg;
  // The lock spans the read, the merge and the write, so no other Update can write in between.
  StoreLock lock;
  std::vector<uint8_t> current;
  const int32_t status = Read(keyPath, valueName, &current);
  // A missing or unreadable record reaches merge as empty bytes together with the read's status,
  // so merge can tell the cases apart.
  if (status != S_OK) current.clear();
  std::vector<uint8_t> next;
  // A merge that returns false abandons the update with S_FALSE and writes nothing.
  if (!merge(status, current, &next)) return S_FALSE;
  // Most runs end with the record they started with.
  if (status == S_OK && next == current) return S_OK;
  // After a failed read, next is always written, even when empty, which stores a zero-length
  // value.
  return Write(keyPath, valueName, next.data(), next.size());
}

}  // namespace platform::win32::registry

namespace platform {

StoreOf SystemStore() { return win32::registry::RegistryStore(); }

}  // namespace platform
