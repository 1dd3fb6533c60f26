#include "platform/port/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/port/printable.h"

namespace platform {

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& folder, unsigned mode) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      if (::mkdir(folder.substr(0, i).c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    }
  }
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

namespace {

std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string* text,
                         std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    *why = std::strerror(errno);
    return ReadResult::Failed;
  }
  auto fail = [&](const std::string& reason) {
    *why = reason;
    ::close(fd);
    return ReadResult::Failed;
  };
  struct stat st{};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("it is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail("larger than " + SizeText(maxBytes));
  std::string bytes;
  try {
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(std::strerror(errno));
      if (n == 0) break;
      // The file may have grown since fstat.
      if (bytes.size() + static_cast<size_t>(n) > maxBytes)
        return fail("larger than " + SizeText(maxBytes));
      bytes.append(chunk, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  ::close(fd);
  *text = std::move(bytes);
  return ReadResult::Ok;
}

bool ReadInputFile(const std::string& path, size_t maxBytes, std::string* text,
                   std::string* error) {
  std::string why;
  switch (ReadWholeFile(path, maxBytes, text, &why)) {
    case ReadResult::Ok:
      return true;
    case ReadResult::Missing:
      why = std::strerror(ENOENT);
      break;
    case ReadResult::Failed:
      break;
  }
  *error = "cannot read " + Printable(path) + ": " + why;
  return false;
}

}  // namespace platform
