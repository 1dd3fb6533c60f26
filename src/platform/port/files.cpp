/*
 * File helpers built on POSIX calls: writing every byte despite short writes, making a chain of
 * folders, and following symbolic links. They also replace a file atomically by writing a uniquely
 * named temporary beside it, syncing it, renaming it over the target and syncing the folder.
 * Reading is bounded: ReadWholeFile refuses non-regular files and anything past a byte limit, and
 * ReadInputFile turns its result into a one-line message. LocalNow and FileTimeStamp give the
 * local time as a stamp for file names.
 */
#include "platform/port/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/port/printable.h"

namespace platform {

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // A write interrupted before any byte moved is retried with the same pointer and size.
    if (n < 0 && errno == EINTR) continue;
    // A write that moves nothing would loop forever; it is reported as an I/O error so the caller
    // finds a meaningful errno.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& folder, unsigned mode) {
  // Each prefix that ends at a '/' or at the end is made in turn, and starting at index 1 keeps a
  // leading '/' from giving an empty path: for "/a/b" it tries "/a", then "/a/b". EEXIST is
  // accepted at each step because a prefix may already exist.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      if (::mkdir(folder.substr(0, i).c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    }
  }
  // An existing non-folder at the last step also gives EEXIST, so this stat catches it and reports
  // ENOTDIR.
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

namespace {

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name lives in the current folder, and a name directly under the root lives in "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six characters that no other writer is likely to pick at the same moment;
// O_EXCL settles the rest.
std::string SixCharacters() {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t counter = 0;
  uint64_t v = static_cast<uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64's finaliser spreads every input bit over the result.
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  v ^= v >> 31;
  // Each character is one base-62 digit of v, lowest first, so six characters use about 36 of its
  // 64 bits.
  std::string out(6, 'x');
  for (char& c : out) {
    c = kChars[v % 62];
    v /= 62;
  }
  return out;
}

int CreateTemporary(const std::string& folder, const std::string& name, unsigned mode,
                    std::string* tmp) {
  // O_EXCL makes creation fail with EEXIST instead of opening another writer's file, and
  // O_NOFOLLOW refuses a link placed at the name. Only EEXIST tries a new name, up to 100 times,
  // after which -1 comes back with errno still EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = folder + "/." + name + "." + SixCharacters();
    const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool MoveIntoPlace(const std::string& tmp, const std::string& path, bool replace) {
  // With replace, rename puts the new file over any existing one in a single step.
  if (replace) return ::rename(tmp.c_str(), path.c_str()) == 0;
#ifdef RENAME_NOREPLACE
  // Without replace, the move must fail when the name exists. renameat2 does that in one step
  // where it is supported; EINVAL or ENOSYS falls through to link.
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Where the file system has no such rename: a link is made only where the
  // name is free.
  if (::link(tmp.c_str(), path.c_str()) != 0) return false;
  ::unlink(tmp.c_str());
  return true;
}

// The new name is in place either way; a folder that cannot be synced only
// weakens durability across a power cut.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Closes fd; false (errno set) when the close or an earlier step failed.
bool CloseAfter(int fd, bool ok) {
  // The saved errno is the earlier step's, so a close that succeeds still leaves the caller with
  // the error of the step that failed.
  const int earlier = errno;
  if (::close(fd) != 0) return false;
  errno = earlier;
  return ok;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string* target) {
  std::string at = path;
  // After 40 hops the walk gives up with ELOOP, so a cycle of links ends.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    // The first path that is not a link, or does not exist yet, is the target; a link to a missing
    // name therefore writes at that name.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = at;
      return true;
    }
    char link[4096];
    const ssize_t n = ::readlink(at.c_str(), link, sizeof link);
    if (n < 0) return false;
    // A result that fills the whole buffer may be cut short, so it counts as too long; an empty
    // link target is treated as missing.
    if (n == 0 || static_cast<size_t>(n) == sizeof link) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string next(link, static_cast<size_t>(n));
    // A relative link is resolved against the folder of the link itself, not the current folder.
    at = next[0] == '/' ? next : FolderOfPath(at) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode,
                         bool replace, std::string* why) {
  std::string target = path;
  // The message names target, so once links are followed it names the file actually written.
  auto fail = [&](int error) {
    if (why) *why = "cannot write " + PrintablePath(target) + ": " + std::strerror(error);
    errno = error;
    return false;
  };
  bool keepMode = false;
  struct stat st{};
  if (replace) {
    if (!FollowLinks(path, &target)) return fail(errno);
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // The new file has the permissions the player gave the old one.
    keepMode = exists && S_ISREG(st.st_mode);
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      // A device or a FIFO cannot be replaced: the bytes go to it.
      const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return fail(errno);
      ::fcntl(fd, F_SETFL, 0);
      return CloseAfter(fd, WriteAll(fd, data, size)) || fail(errno);
    }
  }
  const std::string folder = FolderOfPath(target);
  std::string tmp;
  // The temporary sits in the target's folder so the rename stays within one file system.
  const int fd = CreateTemporary(folder, NameOfPath(target), mode, &tmp);
  if (fd < 0) return fail(errno);
  // The mask 07777 keeps only the old file's permission bits. The fsync comes before the rename so
  // the data is on disk before the name points at it.
  bool ok = (!keepMode || ::fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, data, size) &&
            ::fsync(fd) == 0;
  ok = CloseAfter(fd, ok);
  ok = ok && MoveIntoPlace(tmp, target, replace);
  // errno is saved before unlink can change it; the temporary is removed and the previous file is
  // left as it was.
  if (!ok) {
    const int error = errno;
    ::unlink(tmp.c_str());
    return fail(error);
  }
  SyncFolder(folder);
  return true;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  // localtime_r and localtime_s fill the caller's struct rather than a shared static one.
  localtime_r(&now, &local);
#endif
  return local;
}

std::string FileTimeStamp(const std::tm& local) {
  char stamp[32];
  // Year, month and day, a dash, then hour, minute and second: 15 characters that sort in time
  // order.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

namespace {

std::string SizeText(size_t bytes) {
  // Examples: 16777216 gives "16 MiB", 2048 gives "2 KiB" and 1536 gives "1536 bytes".
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string* text,
                         std::string* why) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one; the type checks below then refuse both.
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
  // The size check before reading refuses an oversized file without reading any of it.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail("larger than " + SizeText(maxBytes));
  std::string bytes;
  try {
    // reserve and append may throw bad_alloc for a large but allowed size; the catch turns that
    // into a failure that also closes fd.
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
      // A missing file gets the system's no-such-file text, because an input file, unlike a store
      // value, must exist.
      why = std::strerror(ENOENT);
      break;
    case ReadResult::Failed:
      break;
  }
  *error = "cannot read " + Printable(path) + ": " + why;
  return false;
}

}  // namespace platform
