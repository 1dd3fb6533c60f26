/*
 * Low-level file steps: full writes despite short or interrupted writes, and creating a folder
 * path one level at a time.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // An interrupted write is retried; a write of zero bytes counts as failure so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& folder, unsigned mode) {
  // Starting at 1 skips the leading slash; "/a/b" makes "/a" then "/a/b", and existing levels are
  // passed over.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      if (::mkdir(folder.substr(0, i).c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    }
  }
  struct stat st{};
  // A final stat confirms the path is a folder, since EEXIST alone may mean a file.
  if (::stat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

}  // namespace platform
