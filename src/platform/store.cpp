// Per-user store: one file per value under the user's configuration folder.
#include "platform/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace platform::store {

namespace {

// Both Read and Write refuse a value over 16 MiB (16 << 20 bytes).
constexpr size_t kMaxValueSize = 16u << 20;

// Each component must name exactly one folder or file below the base: it cannot be empty, '.' or
// '..', and it cannot contain '/' or NUL.
bool ValidComponent(const std::string& c) {
  if (c.empty() || c == "." || c == "..") return false;
  for (char ch : c)
    if (ch == '/' || ch == '\0') return false;
  return true;
}

// Splits on '\'; false when any component is not allowed.
bool SplitKeyPath(const std::string& keyPath, std::vector<std::string>* parts) {
  // A key path "A\B" gives the parts A and B. A leading, trailing or doubled '\' leaves an empty
  // component, and that fails.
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

// Short writes are continued from where they stopped, and EINTR is retried.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& base, const std::vector<std::string>& parts) {
  // The base itself may be several levels deep (XDG_CONFIG_HOME need not exist).
  std::string path;
  // Makes each prefix of base that ends before a '/', then base itself. It skips i == 0 so an
  // absolute path never tries an empty name. For example, /home/u/.config/zentrova makes /home,
  // /home/u and /home/u/.config first.
  for (size_t i = 0; i <= base.size(); ++i) {
    if (i == base.size() || (base[i] == '/' && i > 0)) {
      path = base.substr(0, i);
      if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  for (const auto& p : parts) {
    path += '/';
    path += p;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // An existing file that is not a folder also gives EEXIST, so only this stat catches one at the
  // deepest path.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// A relative or unset variable is skipped. An empty result makes ValuePath, and so every read and
// write, fail.
std::string BaseFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zentrova";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/zentrova";
  return {};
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

int32_t Read(const std::string& keyPath, const std::string& valueName,
             std::vector<uint8_t>* data) {
  std::string path = ValuePath(keyPath, valueName);
  if (path.empty()) return kErrInvalidArg;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kErrFail;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  int32_t status = kOk;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A value that grows past the limit during the read fails rather than being cut short.
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > kMaxValueSize) {
      status = kErrFail;
      break;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  // On any failure *data keeps what it held before.
  if (status == kOk) *data = std::move(bytes);
  return status;
}

int32_t Write(const std::string& keyPath, const std::string& valueName, const uint8_t* data,
              size_t size) {
  std::vector<std::string> parts;
  std::string path = ValuePath(keyPath, valueName);
  // ValuePath has already checked the key; splitting it again here gives the folder list for
  // MakeFolders.
  if (path.empty() || !SplitKeyPath(keyPath, &parts)) return kErrInvalidArg;
  if (size > kMaxValueSize || (size > 0 && data == nullptr)) return kErrInvalidArg;
  std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(BaseFolder(), parts)) return kErrFail;

  // The hidden temporary sits in the value's own folder so that rename can replace the value in
  // one step.
  std::string tmp = folder + "/." + valueName + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return kErrFail;
  bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
  // close runs even after a failed write. A close error also counts, because it can mean the data
  // never reached the disk.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  // Any failure removes the temporary and leaves the old value as it was.
  if (!ok) {
    ::unlink(tmp.c_str());
    return kErrFail;
  }
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    // The value is in place; a folder that cannot be synced only weakens
    // durability across a power cut, so it does not turn success into failure.
    ::fsync(dfd);
    ::close(dfd);
  }
  return kOk;
}

}  // namespace platform::store

namespace platform {

int32_t Platform::StoreRead(const std::string& keyPath, const std::string& valueName,
                            std::vector<uint8_t>* data) {
  return store::Read(keyPath, valueName, data);
}

int32_t Platform::StoreWrite(const std::string& keyPath, const std::string& valueName,
                             const uint8_t* data, size_t size) {
  return store::Write(keyPath, valueName, data, size);
}

}  // namespace platform
