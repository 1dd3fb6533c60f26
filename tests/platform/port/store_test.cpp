// The per-user store: files under the configuration folder, atomic writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/port/file_store.h"
#include "support/e2e.h"

namespace fs = std::filesystem;
namespace store = platform::store;

namespace {

// The key's backslash-separated parts become nested folders under the store's base folder, and the
// value name becomes the file name. With "Data" this gives
// config_/zentrova/Software/Shareware/Zentrova/1.2/Data, as ValueFile spells out.
constexpr const char* kKey = "Software\\Shareware\\Zentrova\\1.2";

// Each test gets its own store because XDG_CONFIG_HOME points into a fresh temporary folder, and
// the variable is put back afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Keeping "unset" apart from "set" lets TearDown unset the variable instead of leaving it set
    // to some value the test chose.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    // The config folder is not created here; tests rely on it being absent until the store writes
    // something.
    config_ = dir_.Path() + "/config";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // This is the layout the tests expect the store to use: the base folder, then one folder per key
  // part, then the value name as a file.
  std::string ValueFile() const { return config_ + "/zentrova/Software/Shareware/Zentrova/1.2/Data"; }
  // The pattern is fixed for a given length and seed, so two buffers of the same length still
  // differ. Seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16; the values wrap modulo 256.
  std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
  }
  // Only regular files are counted, so after a write a count of 1 means no temporary file was left
  // beside the value.
  size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
  }

  e2e::TempDir dir_;
  std::string config_;
  std::optional<std::string> saved_;
};

TEST_F(StoreTest, RoundTripCreatesTheMissingFolders) {
  std::vector<uint8_t> data = Bytes(1278, 3);
  ASSERT_EQ(store::Write(kKey, "Data", data.data(), data.size()), 0);
  EXPECT_EQ(e2e::ReadFile(ValueFile()), std::string(data.begin(), data.end()));
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, data);
  // Rewriting replaces the value and leaves no temporary file behind.
  std::vector<uint8_t> shorter = Bytes(10, 9);
  ASSERT_EQ(store::Write(kKey, "Data", shorter.data(), shorter.size()), 0);
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, shorter);
  // The value file is the only regular file left in its folder, so the write's temporary file was
  // renamed or removed.
  EXPECT_EQ(FilesIn(fs::path(ValueFile()).parent_path()), 1u);
}

TEST_F(StoreTest, MissingValueFailsAndLeavesTheOutputAlone) {
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_LT(store::Read(kKey, "Data", &out), 0);
  // A failed read must not clear or partly fill the caller's vector.
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(StoreTest, HomeIsUsedWithoutXdgConfigHome) {
  const char* oldHome = std::getenv("HOME");
  std::string home = oldHome ? oldHome : "";
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.Path().c_str(), 1);
  EXPECT_EQ(store::BaseFolder(), dir_.Path() + "/.config/zentrova");
  // A relative XDG_CONFIG_HOME must fall back to HOME just as an unset one does.
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(store::BaseFolder(), dir_.Path() + "/.config/zentrova");
  setenv("HOME", home.c_str(), 1);
}

// Every bad key or value name is rejected before any folder is made. The cases cover "." and "..",
// empty parts, leading or trailing separators, forward slashes, and separators inside the value
// name.
TEST_F(StoreTest, PathsThatCouldLeaveTheStoreAreRejected) {
  const uint8_t byte = 1;
  struct Case {
    const char* key;
    const char* value;
  };
  const Case bad[] = {
      {"..\\..\\etc", "Data"}, {"Software\\..\\..", "Data"}, {"Software\\.", "Data"},
      {"Software\\\\Zentrova", "Data"}, {"\\Software", "Data"}, {"Software\\", "Data"},
      {"", "Data"}, {"Software/../..", "Data"}, {"Software", ".."}, {"Software", "."},
      {"Software", ""}, {"Software", "a/b"}, {"Software", "a\\b"},
  };
  for (const Case& c : bad) {
    // Write reports exactly kErrInvalidArg, while Read is only required to fail.
    EXPECT_EQ(store::Write(c.key, c.value, &byte, 1), platform::kErrInvalidArg)
        << c.key << " " << c.value;
    std::vector<uint8_t> out;
    EXPECT_LT(store::Read(c.key, c.value, &out), 0) << c.key << " " << c.value;
  }
  // Validation comes before folder creation, so not even the config folder exists.
  EXPECT_FALSE(fs::exists(config_));  // nothing was created anywhere
}

TEST_F(StoreTest, FailedWriteKeepsThePreviousValue) {
  std::vector<uint8_t> old = Bytes(100, 1);
  ASSERT_EQ(store::Write(kKey, "Data", old.data(), old.size()), 0);
  // A file size limit makes the write of the new value fail part-way, even
  // for a user whom folder permissions do not stop.
  std::vector<uint8_t> big = Bytes(5000, 2);
  // The service object keeps its own last failure message, which StoreFailure returns.
  platform::StoreOf service = store::FileStore();
  int32_t status;
  {
    // The limit lives only inside this block, so the read that follows is not affected by it. The
    // 5000-byte value cannot fit under 1000, so the write fails with EFBIG part-way through.
    e2e::FileSizeLimit limit(1000);
    status = service.StoreWrite(kKey, "Data", big.data(), big.size());
  }
  EXPECT_LT(status, 0);
  // Said in one line: the file and the system's reason.
  EXPECT_EQ(service.StoreFailure(), "cannot write " + ValueFile() + ": " + std::strerror(EFBIG));
  std::vector<uint8_t> back;
  ASSERT_EQ(service.StoreRead(kKey, "Data", &back), 0);
  // A successful call clears the failure message left by the failed write.
  EXPECT_EQ(service.StoreFailure(), "");
  EXPECT_EQ(back, old);
  EXPECT_EQ(FilesIn(fs::path(ValueFile()).parent_path()), 1u);  // the temporary file is gone
}

// A value linked elsewhere (as dotfile managers do) stays a link: the file
// it leads to is replaced, in its own folder. Where that cannot be written,
// the write fails and says where; the link is left as it was.
TEST_F(StoreTest, ALinkedValueKeepsItsLink) {
  const std::string folder = fs::path(ValueFile()).parent_path();
  fs::create_directories(folder);
  const std::vector<uint8_t> old = Bytes(1278, 1), next = Bytes(1278, 2);
  // The real file sits in the value folder's parent, which is where the relative link "../real"
  // points.
  ASSERT_TRUE(e2e::WriteFile(folder + "/../real", std::string(old.begin(), old.end())));
  fs::create_symlink("../real", ValueFile());
  auto update = [&](std::vector<uint8_t>* seen) {
    return store::Update(kKey, "Data",
                         [&](int32_t, const std::vector<uint8_t>& current,
                             std::vector<uint8_t>* out) {
                           *seen = current;
                           *out = next;
                           return true;
                         });
  };
  std::vector<uint8_t> seen;
  ASSERT_EQ(update(&seen), 0);
  EXPECT_EQ(seen, old) << "read through the link";
  // The link itself is not replaced by a regular file.
  EXPECT_EQ(fs::read_symlink(ValueFile()), "../real");
  EXPECT_EQ(e2e::ReadFile(folder + "/../real"), std::string(next.begin(), next.end()));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "a temporary is left";
  // The parent folder should hold only the value folder and the real file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/.."), fs::directory_iterator()), 2)
      << "a temporary is left beside the target";

  fs::remove(ValueFile());
  // This link dangles into a folder that does not exist.
  fs::create_symlink("../gone/real", ValueFile());
  EXPECT_EQ(store::Write(kKey, "Data", next.data(), next.size()), E_FAIL);
  // The message names the path the link leads to, not the link itself, and the missing folder is
  // not created for it.
  EXPECT_EQ(store::LastFailure(), "cannot write " + folder + "/../gone/real: " + std::strerror(ENOENT));
  EXPECT_EQ(fs::read_symlink(ValueFile()), "../gone/real");
  EXPECT_FALSE(fs::exists(folder + "/../gone"));
}

TEST_F(StoreTest, ReadOnlyFolderKeepsThePreviousValue) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  std::vector<uint8_t> old = Bytes(100, 1);
  ASSERT_EQ(store::Write(kKey, "Data", old.data(), old.size()), 0);
  std::string folder = fs::path(ValueFile()).parent_path();
  // Mode 0500 removes write permission on the folder, so no temporary file can be created in it.
  chmod(folder.c_str(), 0500);
  std::vector<uint8_t> next = Bytes(100, 2);
  EXPECT_LT(store::Write(kKey, "Data", next.data(), next.size()), 0);
  // Write permission is restored before the read-back.
  chmod(folder.c_str(), 0700);
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, old);
}

TEST_F(StoreTest, AFileInThePlaceOfAFolderFailsTheWrite) {
  // A regular file stands where the Shareware folder must go, so creating the folders fails. This
  // gives E_FAIL, not an invalid-argument error.
  fs::create_directories(config_ + "/zentrova/Software");
  std::ofstream(config_ + "/zentrova/Software/Shareware") << "x";
  const uint8_t byte = 1;
  EXPECT_EQ(store::Write(kKey, "Data", &byte, 1), E_FAIL);
}

}  // namespace

namespace {

// Ways a value can be there and still not be readable. Each must read as a
// failure other than "not found", and an update must pass that on and leave
// the thing at the path alone.
class StoreUnreadableTest : public StoreTest {
 public:
  struct Case {
    const char* name;
    bool rootCanRead;                    // root ignores permission bits
    // A pointer to a member function, called on the fixture through this->*make.
    void (StoreUnreadableTest::*make)();  // puts the thing at the value's path
  };
  // Creates only the folders above the value, not the value itself.
  void Folder() { fs::create_directories(fs::path(ValueFile()).parent_path()); }
  void MakeFifo() {
    Folder();
    ASSERT_EQ(mkfifo(ValueFile().c_str(), 0600), 0);
  }
  void MakeDirectory() { fs::create_directories(ValueFile()); }
  void MakeNoPermission() {
    Folder();
    std::ofstream(ValueFile()) << std::string(1278, 'x');
    chmod(ValueFile().c_str(), 0);
  }
  void MakeHuge() {
    Folder();
    std::ofstream(ValueFile()) << "x";
    // The file is one byte past 16 MiB (16 << 20 = 16777216). Because it is sparse, it takes
    // almost no disk space.
    fs::resize_file(ValueFile(), (16u << 20) + 1);  // sparse
  }
  void MakeUnreadableFolder() {
    Folder();
    // Mode 0 on the folder blocks both listing it and opening the value inside it.
    chmod(fs::path(ValueFile()).parent_path().c_str(), 0);
  }
  // symlink_status does not follow links, so a replaced path shows up as a changed type.
  fs::file_type TypeAtPath() { return fs::symlink_status(ValueFile()).type(); }
};

TEST_F(StoreUnreadableTest, ThereButUnreadableIsNotMissingAndIsNeverWrittenOver) {
  const Case cases[] = {
      {"a FIFO", true, &StoreUnreadableTest::MakeFifo},
      {"a folder", true, &StoreUnreadableTest::MakeDirectory},
      {"a file over 16 MiB", true, &StoreUnreadableTest::MakeHuge},
      {"a file without read permission", false, &StoreUnreadableTest::MakeNoPermission},
      {"a folder without read permission", false, &StoreUnreadableTest::MakeUnreadableFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permission bits do not stop root, so these cases would read successfully as root.
    if (!c.rootCanRead && geteuid() == 0) continue;
    fs::remove_all(config_);
    (this->*c.make)();
    const fs::file_type type = TypeAtPath();
    std::vector<uint8_t> out = {7};
    // A plain blocking open of a FIFO with no writer would hang; the store must return without
    // waiting.
    const int32_t status = store::Read(kKey, "Data", &out);  // returns at once, even for a FIFO
    EXPECT_LT(status, 0);
    EXPECT_NE(status, platform::kErrNotFound);
    EXPECT_EQ(out, std::vector<uint8_t>{7});

    int32_t seen = 0;
    int32_t update = store::Update(kKey, "Data", [&](int32_t s, const std::vector<uint8_t>&,
                                                      std::vector<uint8_t>* next) {
      seen = s;
      next->assign(1278, 0);
      // The callback declines for any status other than success or not-found. Update then returns
      // S_FALSE and must write nothing over the path.
      return s >= 0 || s == platform::kErrNotFound;  // as the settings module decides
    });
    EXPECT_EQ(update, S_FALSE);
    EXPECT_EQ(seen, status);
    EXPECT_EQ(TypeAtPath(), type) << "the thing at the path was replaced";
    // Restoring the folder's mode lets the next iteration's remove_all delete it.
    chmod(fs::path(ValueFile()).parent_path().c_str(), 0700);
  }
}

TEST_F(StoreUnreadableTest, RunningOutOfFileDescriptorsIsNotMissing) {
  std::vector<uint8_t> data = Bytes(1278, 5);
  ASSERT_EQ(store::Write(kKey, "Data", data.data(), data.size()), 0);
  // CI may run with stdin closed: fill the table from a descriptor we own.
  const int base = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(base, 0);
  struct rlimit saved, low;
  getrlimit(RLIMIT_NOFILE, &saved);
  low = saved;
  // The soft limit is lowered to at most 256, so filling the descriptor table takes few dup calls.
  low.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held{base};
  // Each dup holds a descriptor until the table is full and dup fails.
  for (int fd; (fd = ::dup(base)) >= 0;) held.push_back(fd);
  std::vector<uint8_t> out;
  const int32_t status = store::Read(kKey, "Data", &out);
  // Every descriptor is released and the limit restored before the checks, so nothing later runs
  // short.
  for (int fd : held) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_LT(status, 0);
  // Failing to open because of EMFILE must not read as a missing value.
  EXPECT_NE(status, platform::kErrNotFound);
}

TEST_F(StoreTest, MissingValueOrFolderReadsAsNotFound) {
  std::vector<uint8_t> out;
  // Both a missing folder and a missing file inside an existing folder give kErrNotFound exactly.
  EXPECT_EQ(store::Read(kKey, "Data", &out), platform::kErrNotFound);
  fs::create_directories(fs::path(ValueFile()).parent_path());
  EXPECT_EQ(store::Read(kKey, "Data", &out), platform::kErrNotFound);
}

TEST_F(StoreTest, TemporaryFilesOfKilledWritesAreRemovedAtTheNextRead) {
  std::vector<uint8_t> data = Bytes(1278, 1);
  ASSERT_EQ(store::Write(kKey, "Data", data.data(), data.size()), 0);
  const fs::path folder = fs::path(ValueFile()).parent_path();
  // Stale names are a dot, the value name, a dot and exactly six letters or digits.
  const char* stale[] = {".Data.a1B2c3", ".Data.XXXXXX"};
  // Each kept name breaks that pattern: a four-letter suffix, seven digits, a different value
  // name, or no leading dot.
  const char* kept[] = {".Data.lock", ".Data.1234567", ".Other.a1B2c3", "Data.a1B2c3", "notes"};
  for (const char* name : stale) std::ofstream(folder / name) << "half a record";
  for (const char* name : kept) std::ofstream(folder / name) << "someone else's";
  // Matching names are removed only when they are regular files.
  fs::create_directory(folder / ".Data.dir123");  // not a file the store made

  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, data);
  for (const char* name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::is_directory(folder / ".Data.dir123"));
}

// An update that changes nothing leaves the file alone (no new file renamed
// over it); one that finds no record, or changes it, writes.
TEST_F(StoreTest, UpdateWritesOnlyARecordThatChanged) {
  auto inode = [&] {
    struct stat st{};
    // An inode of 0 means the file could not be stat'ed.
    return ::stat(ValueFile().c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  auto update = [](std::vector<uint8_t> to) {
    return store::Update(kKey, "Data",
                         [to](int32_t, const std::vector<uint8_t>&, std::vector<uint8_t>* next) {
                           *next = to;
                           return true;
                         });
  };
  const std::vector<uint8_t> first = Bytes(1278, 1), second = Bytes(1278, 2);
  ASSERT_EQ(update(first), 0);  // no record yet
  const ino_t written = inode();
  ASSERT_NE(written, ino_t{0});

  ASSERT_EQ(update(first), 0);
  // The same inode means no new file was renamed over the old one.
  EXPECT_EQ(inode(), written);

  ASSERT_EQ(update(second), 0);
  // A changed record is written to a new file, which then replaces the old one, so the inode
  // differs.
  EXPECT_NE(inode(), written);
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, second);
}

// Two programs updating at once: the second waits for the first and merges
// onto what it wrote.
TEST_F(StoreTest, ConcurrentUpdatesEachSeeTheOthersWrite) {
  auto append = [](char c, int pauseMs, int signalFd) {
    // The callback signals the parent first, then pauses while still inside the update. It appends
    // its letter to the current record, or starts from empty when there is no readable record.
    return [=](int32_t status, const std::vector<uint8_t>& current, std::vector<uint8_t>* next) {
      if (signalFd >= 0) {
        char ready = 1;
        (void)!::write(signalFd, &ready, 1);
      }
      if (pauseMs) ::usleep(pauseMs * 1000);
      *next = status == S_OK ? current : std::vector<uint8_t>{};
      next->push_back(static_cast<uint8_t>(c));
      return true;
    };
  };
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // The child pauses 300 ms inside its callback, keeping its update open while the parent starts
    // its own.
    int32_t s = store::Update(kKey, "Data", append('A', 300, pipeFds[1]));
    ::_exit(s == 0 ? 0 : 1);
  }
  ::close(pipeFds[1]);
  char ready = 0;
  // The parent starts its update only once the child is inside its callback.
  ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);  // the child is inside its update
  ::close(pipeFds[0]);
  // This update must wait for the child and see its "A"; if it didn't, one letter would be lost.
  EXPECT_EQ(store::Update(kKey, "Data", append('B', 0, -1)), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  // "AB" shows the child's write came first and the parent's update built on it.
  EXPECT_EQ(std::string(back.begin(), back.end()), "AB");
}

}  // namespace
