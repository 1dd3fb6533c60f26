#include "platform/headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/printable.h"

namespace platform::headless {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string SizeText(size_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                 : std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string* text, std::string* error,
                    size_t maxBytes) {
  auto fail = [&](const std::string& why) {
    *error = "cannot read " + Printable(path) + ": " + why;
    return false;
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return fail(std::strerror(errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("it is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (static_cast<uint64_t>(st.st_size) > maxBytes)
    return fail("larger than " + SizeText(maxBytes));

  std::string bytes;
  try {
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(std::strerror(errno));
      if (n == 0) break;
      if (bytes.size() + static_cast<size_t>(n) > maxBytes)
        return fail("larger than " + SizeText(maxBytes));
      bytes.append(chunk, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  *text = std::move(bytes);
  return true;
}

}  // namespace platform::headless
