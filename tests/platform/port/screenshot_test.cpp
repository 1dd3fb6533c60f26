// Screenshots: the pictures folder from user-dirs.dirs, the file names and
// writing without replacing anything.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/port/screenshot.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using platform::PicturesFromUserDirs;

// Quotes and backslash escapes are undone as a shell would. Only a leading $HOME, followed by a
// slash or the end, is replaced by the given home. Any result that is not absolute gives the empty
// string, which is why the single-quoted, escaped, tilde and other-variable cases fail.
TEST(PicturesFromUserDirs, ReadsTheLineAsTheShellWould) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       "/home/ann/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"  XDG_PICTURES_DIR=\"$HOME/My Pictures\"\r\n", "/home/ann/My Pictures"},
      {"XDG_PICTURES_DIR=$HOME/pics\n", "/home/ann/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
      {"XDG_PICTURES_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n", "/home/ann/a \"b\" $c"},
      // The last assignment counts; no newline at the end is fine.
      {"XDG_PICTURES_DIR=\"/one\"\nXDG_PICTURES_DIR=\"/two\"", "/two"},
      // Only a leading $HOME is expanded; what is left relative is no folder.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", ""},
      {"XDG_PICTURES_DIR=\"$XDG_DATA_HOME/pics\"\n", ""},
      {"XDG_PICTURES_DIR=\"~/Pictures\"\n", ""},
      {"XDG_PICTURES_DIR='$HOME/Pictures'\n", ""},
      {"XDG_PICTURES_DIR=\"\\$HOME/Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=\"\"\n", ""},
      {"#XDG_PICTURES_DIR=\"/commented\"\n", ""},
      {"XDG_PICTURES_DIRS=\"/other\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PicturesFromUserDirs(c.text, "/home/ann"), c.expected) << c.text;
  // No home folder: $HOME means nothing, an absolute folder still counts.
  EXPECT_EQ(PicturesFromUserDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""), "");
  EXPECT_EQ(PicturesFromUserDirs("XDG_PICTURES_DIR=\"/srv/photos\"\n", ""), "/srv/photos");
}

// HOME and XDG_CONFIG_HOME pointed into a scratch folder, restored after.
class ScreenshotFolder : public ::testing::Test {
 protected:
  // Both variables are saved before HOME is moved into the scratch folder and XDG_CONFIG_HOME is
  // cleared, so user-dirs.dirs is looked for under HOME/.config.
  void SetUp() override {
    for (auto& [name, value] : saved_) {
      const char* old = std::getenv(name);
      if (old) value = old;
    }
    setenv("HOME", dir_.File("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  void WriteUserDirs(const std::string& config, const std::string& text) {
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << text;
  }
  e2e::TempDir dir_;
  // Each variable is paired with its old value; an empty optional means it was unset, and TearDown
  // unsets it again.
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}},
                                                                  {"XDG_CONFIG_HOME", {}}};
};

TEST_F(ScreenshotFolder, OptionThenUserDirsThenPictures) {
  const std::string home = dir_.File("home");
  // With no option and no user-dirs file, the folder is the home Pictures folder plus the
  // program's subfolder. A given option is used as it is, without the subfolder.
  EXPECT_EQ(platform::ScreenshotFolder(""), home + "/Pictures/Zentrova");
  EXPECT_EQ(platform::ScreenshotFolder("/data/shots"), "/data/shots");

  WriteUserDirs(home + "/.config", "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n");
  // The trailing slash in the user-dirs value does not double up, and the subfolder is appended
  // once.
  EXPECT_EQ(platform::ScreenshotFolder(""), home + "/Bilder/Zentrova");
  EXPECT_EQ(platform::ScreenshotFolder("/data/shots"), "/data/shots");

  // XDG_CONFIG_HOME moves the file; a relative value is no folder.
  const std::string config = dir_.File("config");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Once XDG_CONFIG_HOME is set, the file under HOME/.config is no longer read, so the default
  // returns until a usable file appears in the new place.
  EXPECT_EQ(platform::ScreenshotFolder(""), home + "/Pictures/Zentrova");
  WriteUserDirs(config, "XDG_PICTURES_DIR=\"Photos\"\n");
  EXPECT_EQ(platform::ScreenshotFolder(""), home + "/Pictures/Zentrova");
  WriteUserDirs(config, "XDG_PICTURES_DIR=\"/srv/photos\"\n");
  EXPECT_EQ(platform::ScreenshotFolder(""), "/srv/photos/Zentrova");

  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  // With neither HOME nor XDG_CONFIG_HOME set there is nothing to build a folder from, so the
  // result is empty.
  EXPECT_EQ(platform::ScreenshotFolder(""), "");
}

// A 4 x 2 picture: every pixel its own colour.
std::vector<uint8_t> Picture(uint8_t seed) {
  // 24 bytes, each 7 above the last, so every byte in a picture differs and seeds 1 to 5 give five
  // different pictures.
  std::vector<uint8_t> rgb(4 * 2 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(seed + i * 7);
  return rgb;
}

std::vector<uint8_t> Decode(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for 3 components makes stb return RGB whatever the file holds. Any size other than 4 x
  // 2 decodes to an empty vector, which then fails the comparison.
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) return {};
  std::vector<uint8_t> rgb;
  if (w == 4 && h == 2) rgb.assign(data, data + 4 * 2 * 3);
  stbi_image_free(data);
  return rgb;
}

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(SaveScreenshot, NamesByTheSecondAndNeverReplacesAFile) {
  e2e::TempDir dir;
  const std::string folder = dir.File("Pictures/Zentrova");  // neither exists yet
  const std::tm first = At(2026, 3, 7, 9, 5, 2);
  std::vector<std::string> written;
  // Three saves within one second take the plain name, then -2 and -3.
  for (uint8_t seed : {1, 2, 3}) {
    std::string error;
    written.push_back(platform::SaveScreenshot(folder, first, 4, 2, Picture(seed).data(), &error));
    EXPECT_EQ(error, "");
  }
  // A file of another program holding the next free name stays as it was.
  std::ofstream(folder + "/zentrova-20260307-090502-4.png") << "not ours";
  std::string error;
  written.push_back(platform::SaveScreenshot(folder, first, 4, 2, Picture(4).data(), &error));
  written.push_back(
      platform::SaveScreenshot(folder, At(2026, 12, 31, 23, 59, 59), 4, 2, Picture(5).data(), &error));

  const std::string stem = folder + "/zentrova-";
  const std::vector<std::string> expected = {
      stem + "20260307-090502.png", stem + "20260307-090502-2.png", stem + "20260307-090502-3.png",
      stem + "20260307-090502-5.png", stem + "20261231-235959.png"};
  EXPECT_EQ(written, expected);
  const uint8_t seeds[] = {1, 2, 3, 4, 5};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Decode(expected[i]), Picture(seeds[i])) << expected[i];
  EXPECT_EQ(e2e::ReadFile(folder + "/zentrova-20260307-090502-4.png"), "not ours");
}

TEST(SaveScreenshot, AFolderThatCannotBeMadeOrWrittenIsAnError) {
  e2e::TempDir dir;
  std::ofstream(dir.File("file")) << "x";
  const std::tm when = At(2026, 1, 1, 0, 0, 0);
  struct Case {
    std::string folder;
    const char* errorStart;
  };
  // Paths through a regular file fail for every user, root included.
  const Case cases[] = {
      {dir.File("file/shots"), "cannot make "},
      {dir.File("file"), "cannot make "},
      {"", "no folder"},
  };
  // Each failure returns an empty path and an error starting with the expected words; an empty
  // folder is refused with "no folder".
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(platform::SaveScreenshot(c.folder, when, 4, 2, Picture(1).data(), &error), "")
        << c.folder;
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
  }
  EXPECT_EQ(e2e::ReadFile(dir.File("file")), "x");
  {
    // A disk that fills up half-way leaves no cut-off picture behind.
    fs::create_directories(dir.File("full"));
    std::string error;
    // A 40-byte limit makes the write fail part-way. The error must name the full target path, and
    // the folder must be left empty, with no cut-off file or temporary.
    e2e::FileSizeLimit limit(40);
    EXPECT_EQ(platform::SaveScreenshot(dir.File("full"), when, 4, 2, Picture(1).data(), &error),
              "");
    EXPECT_EQ(error.rfind("cannot write " + dir.File("full/zentrova-20260101-000000.png: "), 0),
              0u)
        << error;
    EXPECT_TRUE(fs::is_empty(dir.File("full")));
  }
  // Root ignores the 0500 mode, so the locked-folder case runs only for other users; the mode is
  // set back to 0700 after the check.
  if (geteuid() != 0) {
    // A folder without write permission (root writes anyway).
    fs::create_directories(dir.File("locked"));
    chmod(dir.File("locked").c_str(), 0500);
    std::string error;
    EXPECT_EQ(platform::SaveScreenshot(dir.File("locked"), when, 4, 2, Picture(1).data(), &error),
              "");
    EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_empty(dir.File("locked")));
    chmod(dir.File("locked").c_str(), 0700);
  }
}

}  // namespace
