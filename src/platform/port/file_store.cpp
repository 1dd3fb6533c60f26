// Per-user store: one file per value under the user's configuration folder.
#include "platform/port/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/port/files.h"
#include "platform/port/printable.h"
#include "platform/status.h"

namespace platform::store {

namespace {

constexpr size_t kMaxValueSize = 16u << 20;

bool ValidComponent(const std::string& c) {
  if (c.empty() || c == "." || c == "..") return false;
  for (char ch : c)
    if (ch == '/' || ch == '\0') return false;
  return true;
}

// Splits on '\'; false when any component is not allowed.
bool SplitKeyPath(const std::string& keyPath, std::vector<std::string>* parts) {
  std::string cur;
  for (char ch : keyPath) {
    if (ch == '\\') {
      if (!ValidComponent(cur)) return false;
      parts->push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!ValidComponent(cur)) return false;
  parts->push_back(cur);
  return true;
}

}  // namespace

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

std::string BaseFolder() {
  std::string config = ConfigHome();
  return config.empty() ? config : config + "/zentrova";
}

std::string ValuePath(const std::string& keyPath, const std::string& valueName) {
  std::vector<std::string> parts;
  if (!SplitKeyPath(keyPath, &parts) || !ValidComponent(valueName) ||
      valueName.find('\\') != std::string::npos)
    return {};
  std::string base = BaseFolder();
  if (base.empty()) return {};
  for (const auto& p : parts) base += "/" + p;
  return base + "/" + valueName;
}

namespace {

// Every read and write holds an exclusive lock on the value's folder, so a
// second program reads a whole record and merges onto the latest one. A
// holder that never lets go (stopped in a debugger) must not hang this one:
// after a while the store goes ahead without the lock, which the atomic
// rename still keeps safe from torn files.
constexpr int kLockWaitMs = 5000;

class FolderLock {
 public:
  // An empty lock when the folder cannot be opened; errno tells why.
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int waited = 0; waited < kLockWaitMs; waited += 10) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      ::usleep(10000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Opened() const { return fd_ >= 0; }
  bool Locked() const { return locked_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// The temporary files Write makes: "." + value name + "." + six characters.
bool IsTemporaryName(const std::string& name, const std::string& valueName) {
  const std::string prefix = "." + valueName + ".";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Under the lock no write is under way, so any temporary file left beside
// the value is from a run that was killed while saving.
void RemoveStaleTemporaries(const FolderLock& lock, const std::string& valueName) {
  if (!lock.Locked()) return;
  int fd = ::dup(lock.Fd());
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(dir)) {
    if (!IsTemporaryName(e->d_name, valueName)) continue;
    struct stat st;
    if (::fstatat(lock.Fd(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      stale.push_back(e->d_name);
  }
  ::closedir(dir);
  for (const auto& name : stale) ::unlinkat(lock.Fd(), name.c_str(), 0);
}

// Anything but a regular file within the limit (a FIFO, a device, a folder)
// counts as unreadable.
int32_t ReadValueFile(const std::string& path, std::vector<uint8_t>* data, std::string* why) {
  std::string bytes, reason;
  switch (ReadWholeFile(path, kMaxValueSize, &bytes, &reason)) {
    case ReadResult::Missing:
      return kErrNotFound;
    case ReadResult::Failed:
      if (why) *why = "cannot read " + PrintablePath(path) + ": " + reason;
      return E_FAIL;
    case ReadResult::Ok:
      break;
  }
  data->assign(bytes.begin(), bytes.end());
  return S_OK;
}

int32_t WriteValueFile(const std::string& path, const uint8_t* data, size_t size,
                       std::string* why) {
  return WriteFileAtomically(path, data, size, 0600, true, why) ? S_OK : E_FAIL;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool MakeValueFolder(const std::string& folder, std::string* why) {
  if (MakeFolders(folder, 0700)) return true;
  if (why) *why = "cannot make " + PrintablePath(folder) + ": " + std::strerror(errno);
  return false;
}

// Why the last call failed; each thread calls for itself.
thread_local std::string gFailure;

// A failure other than a missing value keeps its reason for LastFailure.
int32_t Told(int32_t status, std::string* why) {
  if (status >= 0 || status == kErrNotFound) why->clear();
  gFailure = *why;
  return status;
}

int32_t ReadValue(const std::string& keyPath, const std::string& valueName,
                  std::vector<uint8_t>* data, std::string* why) {
  std::string path = ValuePath(keyPath, valueName);
  if (path.empty()) return kErrInvalidArg;
  FolderLock lock(FolderOf(path));
  if (!lock.Opened()) {
    if (errno == ENOENT) return kErrNotFound;
    *why = "cannot open " + PrintablePath(FolderOf(path)) + ": " + std::strerror(errno);
    return E_FAIL;
  }
  RemoveStaleTemporaries(lock, valueName);
  return ReadValueFile(path, data, why);
}

int32_t WriteValue(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
                   size_t size, std::string* why) {
  std::string path = ValuePath(keyPath, valueName);
  if (path.empty()) return kErrInvalidArg;
  if (size > kMaxValueSize || (size > 0 && data == nullptr)) return kErrInvalidArg;
  const std::string folder = FolderOf(path);
  if (!MakeValueFolder(folder, why)) return E_FAIL;
  FolderLock lock(folder);
  return WriteValueFile(path, data, size, why);
}

int32_t UpdateValue(const std::string& keyPath, const std::string& valueName,
                    const StoreService::StoreMerge& merge, std::string* why) {
  std::string path = ValuePath(keyPath, valueName);
  if (path.empty() || !merge) return kErrInvalidArg;
  const std::string folder = FolderOf(path);
  if (!MakeValueFolder(folder, why)) return E_FAIL;
  FolderLock lock(folder);
  RemoveStaleTemporaries(lock, valueName);
  std::vector<uint8_t> current;
  const int32_t status = ReadValueFile(path, &current, why);
  std::vector<uint8_t> next;
  if (!merge(status, current, &next)) return S_FALSE;
  if (next.size() > kMaxValueSize) return kErrInvalidArg;
  // Most runs end with the record they started with: rewriting it would
  // cost a sync to disk at every exit for nothing.
  if (status == S_OK && next == current) return S_OK;
  why->clear();  // a read the merge went on from is no failure of the call
  return WriteValueFile(path, next.data(), next.size(), why);
}

}  // namespace

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data) {
  std::string why;
  return Told(ReadValue(keyPath, valueName, data, &why), &why);
}

int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size) {
  std::string why;
  return Told(WriteValue(keyPath, valueName, data, size, &why), &why);
}

int32_t Update(const std::string& keyPath, const std::string& valueName,
               const StoreService::StoreMerge& merge) {
  std::string why;
  return Told(UpdateValue(keyPath, valueName, merge, &why), &why);
}

std::string LastFailure() { return gFailure; }

}  // namespace platform::store

namespace platform {

StoreOf SystemStore() { return store::FileStore(); }

}  // namespace platform
