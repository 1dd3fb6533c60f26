#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Whatever a test forgets to point elsewhere, the per-user store and the
  // caches of this process live in a folder of its own, never in the real
  // home and never shared with a test running beside it.
  const char* base = std::getenv("TMPDIR");
  std::string home = std::string(base && *base ? base : "/tmp") + "/zt-home-XXXXXX";
  if (!::mkdtemp(home.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
