// Writing a file as one step: whole or not at all, links kept, names taken
// left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/port/files.h"
#include "support/e2e.h"

namespace fs = std::filesystem;

namespace {

// Sorted file names of a folder, so a test can compare folder contents exactly and catch a
// leftover temporary.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps only the permission bits (07777 drops the file type); gives 0 when stat fails.
mode_t Mode(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every write here asks for mode 0666; replace chooses between overwriting and taking only a new
// name.
bool Write(const std::string& path, const std::string& text, bool replace, std::string* why) {
  return platform::WriteFileAtomically(path, text.data(), text.size(), 0666, replace, why);
}

TEST(WriteFileAtomically, ReplacesThroughLinksAndKeepsThePermissions) {
  e2e::TempDir dir;
  fs::create_directories(dir.File("dotfiles"));
  fs::create_directories(dir.File("config"));
  ASSERT_TRUE(e2e::WriteFile(dir.File("dotfiles/real"), "old"));
  ASSERT_EQ(::chmod(dir.File("dotfiles/real").c_str(), 0640), 0);
  // A chain of two links, one relative and one absolute.
  fs::create_symlink("../dotfiles/real", dir.File("config/middle"));
  // The outer link is absolute and points at the relative one, so the relative target must be
  // resolved against the link's own folder, config, and not against the working directory.
  fs::create_symlink(dir.File("config/middle"), dir.File("config/value"));

  std::string why;
  ASSERT_TRUE(Write(dir.File("config/value"), "new", true, &why)) << why;
  EXPECT_EQ(e2e::ReadFile(dir.File("dotfiles/real")), "new");
  EXPECT_EQ(fs::read_symlink(dir.File("config/value")), dir.File("config/middle"));
  EXPECT_EQ(fs::read_symlink(dir.File("config/middle")), "../dotfiles/real");
  // The file keeps its 0640 rather than the 0666 requested, so an existing file's permissions win
  // over the mode argument.
  EXPECT_EQ(Mode(dir.File("dotfiles/real")), 0640u);
  EXPECT_EQ(Names(dir.File("dotfiles")), std::vector<std::string>{"real"}) << "a temporary is left";

  std::string target;
  ASSERT_TRUE(platform::FollowLinks(dir.File("config/value"), &target));
  // The relative target is joined onto the link's folder without normalising, hence the config/../
  // in the expected path.
  EXPECT_EQ(target, dir.File("config/../dotfiles/real"));
  // A link to a file not made yet: the file is made where it leads.
  fs::create_symlink("fresh", dir.File("config/dangling"));
  ASSERT_TRUE(Write(dir.File("config/dangling"), "made", true, &why)) << why;
  EXPECT_EQ(e2e::ReadFile(dir.File("config/fresh")), "made");
  EXPECT_TRUE(fs::is_symlink(dir.File("config/dangling")));
}

// Whatever stops a write, the old file stays whole and nothing is left.
TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  e2e::TempDir dir;
  fs::create_directories(dir.File("loop"));
  fs::create_symlink("b", dir.File("loop/a"));
  fs::create_symlink("a", dir.File("loop/b"));
  fs::create_symlink("missing/file", dir.File("into-nowhere"));
  ASSERT_TRUE(e2e::WriteFile(dir.File("old"), "old bytes"));
  struct Case {
    const char* what;
    std::string path;
    size_t sizeLimit;  // 0: none
    int error;
    std::string named;  // the file the message names
  };
  const Case cases[] = {
      {"a full disk", dir.File("old"), 100, EFBIG, dir.File("old")},
      {"a missing folder", dir.File("none/file"), 0, ENOENT, dir.File("none/file")},
      {"a link into a missing folder", dir.File("into-nowhere"), 0, ENOENT,
       dir.File("missing/file")},
      {"links in a loop", dir.File("loop/a"), 0, ELOOP, dir.File("loop/a")},
      {"a folder in the way", dir.File("loop"), 0, EISDIR, dir.File("loop")},
  };
  const std::vector<std::string> before = Names(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    errno = 0;
    bool written;
    {
      // The size limit lives only inside this block, so the checks after it run without it. A
      // limit of 100 bytes against the 1000 being written makes the first case fail part-way with
      // EFBIG.
      std::optional<e2e::FileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(c.sizeLimit);
      written = Write(c.path, std::string(1000, 'x'), true, &why);
    }
    EXPECT_FALSE(written);
    // errno is reset before each case and must carry the cause afterwards. The message must start
    // with the path it names, and for the link into a missing folder that is the resolved target,
    // not the link. The message must also contain strerror's text.
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(why.rfind("cannot write " + c.named + ": ", 0), 0u) << why;
    EXPECT_NE(why.find(std::strerror(c.error)), std::string::npos) << why;
    EXPECT_EQ(e2e::ReadFile(dir.File("old")), "old bytes");
    // Matching the listing taken before the loop shows that no case left a temporary behind.
    EXPECT_EQ(Names(dir.Path()), before);
  }
}

// A new name only: what holds it (a file, a link, even one that leads
// nowhere) is left alone.
TEST(WriteFileAtomically, ANewNameNeverReplacesAnything) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::WriteFile(dir.File("taken"), "theirs"));
  fs::create_symlink("nowhere", dir.File("link"));
  for (const char* name : {"taken", "link"}) {
    std::string why;
    errno = 0;
    // Without replace, even a dangling link counts as taken: the write gives EEXIST and creates
    // nothing where the link leads, as the later check on nowhere shows.
    EXPECT_FALSE(Write(dir.File(name), "mine", false, &why)) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  EXPECT_EQ(e2e::ReadFile(dir.File("taken")), "theirs");
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  std::string why;
  ASSERT_TRUE(Write(dir.File("free"), "mine", false, &why)) << why;
  EXPECT_EQ(e2e::ReadFile(dir.File("free")), "mine");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"free", "link", "taken"}));
}

// A device cannot be replaced by a file: it gets the bytes.
TEST(WriteFileAtomically, ADeviceIsWrittenAsItIs) {
  std::string why;
  // /dev/full refuses writes with ENOSPC, and the message is exactly the path plus strerror.
  // /dev/null is still a character device afterwards, not a regular file put in its place.
  EXPECT_TRUE(Write("/dev/null", "bytes", true, &why)) << why;
  EXPECT_FALSE(Write("/dev/full", "bytes", true, &why));
  EXPECT_EQ(why, std::string("cannot write /dev/full: ") + std::strerror(ENOSPC));
  struct stat st{};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
