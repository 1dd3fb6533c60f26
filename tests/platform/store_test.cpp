// The per-user store: files under the configuration folder, atomic writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/store.h"
#include "support/e2e.h"

namespace fs = std::filesystem;
namespace store = platform::store;

namespace {

// A backslash-separated key; each part becomes one folder under the base folder, as ValueFile
// shows.
constexpr const char* kKey = "Software\\Shareware\\Zentrova\\1.2";

// Each test points XDG_CONFIG_HOME at a fresh temporary folder, so the store writes only there;
// TearDown puts back the earlier value or unsets it.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The string is copied because setenv may invalidate the pointer that getenv returned.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    config_ = dir_.Path() + "/config";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // Key parts become nested folders, and the value name becomes the file name.
  std::string ValueFile() const { return config_ + "/zentrova/Software/Shareware/Zentrova/1.2/Data"; }
  std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // The pattern shifts with the seed, so values written with different seeds always differ at
    // the first byte.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
  }
  size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    // Only regular files are counted, so a leftover temporary file beside the value shows up as a
    // second file.
    for (auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
  }

  e2e::TempDir dir_;
  std::string config_;
  std::optional<std::string> saved_;
};

// The first write must create the whole chain of folders for the key, none of which exist yet.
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
  // One file remains: the 10-byte value has replaced the 1278-byte one and no temporary file is
  // left.
  EXPECT_EQ(FilesIn(fs::path(ValueFile()).parent_path()), 1u);
}

TEST_F(StoreTest, MissingValueFailsAndLeavesTheOutputAlone) {
  std::vector<uint8_t> out = {1, 2, 3};
  // Any negative status means failure; the caller's vector must keep its old contents.
  EXPECT_LT(store::Read(kKey, "Data", &out), 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

// With no XDG_CONFIG_HOME, the base folder is $HOME/.config followed by the store's own folder. A
// relative XDG_CONFIG_HOME is treated the same as none.
TEST_F(StoreTest, HomeIsUsedWithoutXdgConfigHome) {
  const char* oldHome = std::getenv("HOME");
  std::string home = oldHome ? oldHome : "";
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.Path().c_str(), 1);
  EXPECT_EQ(store::BaseFolder(), dir_.Path() + "/.config/zentrova");
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(store::BaseFolder(), dir_.Path() + "/.config/zentrova");
  setenv("HOME", home.c_str(), 1);
}

TEST_F(StoreTest, PathsThatCouldLeaveTheStoreAreRejected) {
  const uint8_t byte = 1;
  struct Case {
    const char* key;
    const char* value;
  };
  // Bad keys have dot parts, empty parts, a leading or trailing separator, or forward slashes; bad
  // value names are dots, empty, or contain either separator.
  const Case bad[] = {
      {"..\\..\\etc", "Data"}, {"Software\\..\\..", "Data"}, {"Software\\.", "Data"},
      {"Software\\\\Zentrova", "Data"}, {"\\Software", "Data"}, {"Software\\", "Data"},
      {"", "Data"}, {"Software/../..", "Data"}, {"Software", ".."}, {"Software", "."},
      {"Software", ""}, {"Software", "a/b"}, {"Software", "a\\b"},
  };
  for (const Case& c : bad) {
    EXPECT_EQ(store::Write(c.key, c.value, &byte, 1), platform::kErrInvalidArg)
        << c.key << " " << c.value;
    std::vector<uint8_t> out;
    EXPECT_LT(store::Read(c.key, c.value, &out), 0) << c.key << " " << c.value;
  }
  // Every check runs before any folder is made, so the configuration folder itself never appears.
  EXPECT_FALSE(fs::exists(config_));  // nothing was created anywhere
}

TEST_F(StoreTest, FailedWriteKeepsThePreviousValue) {
  std::vector<uint8_t> old = Bytes(100, 1);
  ASSERT_EQ(store::Write(kKey, "Data", old.data(), old.size()), 0);
  // A file size limit makes the write of the new value fail part-way, even
  // for a user whom folder permissions do not stop.
  struct rlimit saved;
  // RLIMIT_FSIZE set to 1000 bytes makes the 5000-byte write fail. SIGXFSZ is ignored so the write
  // returns an error rather than the signal ending the process.
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<uint8_t> big = Bytes(5000, 2);
  int32_t status = store::Write(kKey, "Data", big.data(), big.size());
  // The limit and the handler are restored before any assertion can end the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_LT(status, 0);
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, old);
  EXPECT_EQ(FilesIn(fs::path(ValueFile()).parent_path()), 1u);  // the temporary file is gone
}

TEST_F(StoreTest, ReadOnlyFolderKeepsThePreviousValue) {
  // Root is not bound by permission bits, so the write would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  std::vector<uint8_t> old = Bytes(100, 1);
  ASSERT_EQ(store::Write(kKey, "Data", old.data(), old.size()), 0);
  std::string folder = fs::path(ValueFile()).parent_path();
  // Mode 0500 allows reading and searching the folder but not creating files in it, so a new file
  // cannot be written there.
  chmod(folder.c_str(), 0500);
  std::vector<uint8_t> next = Bytes(100, 2);
  EXPECT_LT(store::Write(kKey, "Data", next.data(), next.size()), 0);
  chmod(folder.c_str(), 0700);
  std::vector<uint8_t> back;
  ASSERT_EQ(store::Read(kKey, "Data", &back), 0);
  EXPECT_EQ(back, old);
}

TEST_F(StoreTest, AFileInThePlaceOfAFolderFailsTheWrite) {
  fs::create_directories(config_ + "/zentrova/Software");
  std::ofstream(config_ + "/zentrova/Software/Shareware") << "x";
  const uint8_t byte = 1;
  // A regular file where a folder is needed gives kErrFail, not kErrInvalidArg, because the key
  // itself is well formed.
  EXPECT_EQ(store::Write(kKey, "Data", &byte, 1), platform::kErrFail);
}

}  // namespace
