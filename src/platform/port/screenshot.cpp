#include "platform/port/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/port/files.h"
#include "platform/port/png_writer.h"
#include "platform/port/file_store.h"
#include "platform/port/printable.h"

namespace platform {

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR=";

// A shell word as the file writes it: double quotes with backslash escapes,
// single quotes, or bare; whatever follows it on the line is ignored.
// `variableFirst`: it starts with a '$' the shell would expand.
std::string ShellWord(std::string_view s, bool* variableFirst) {
  std::string out;
  *variableFirst = false;
  size_t i = 0;
  while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
    char c = s[i++];
    if (c == '"') {
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size() && std::strchr("$`\"\\", s[i + 1])) {
          ++i;
        } else if (s[i] == '$' && out.empty()) {
          *variableFirst = true;
        }
        out += s[i++];
      }
      ++i;
    } else if (c == '\'') {
      while (i < s.size() && s[i] != '\'') out += s[i++];
      ++i;
    } else {
      if (c == '$' && out.empty()) *variableFirst = true;
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string PicturesFromUserDirs(std::string_view text, const std::string& home) {
  std::string raw;
  bool found = false, variableFirst = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view value = line.substr(kKey.size());
    while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    raw = ShellWord(value, &variableFirst);
    found = true;
  }
  if (!found) return {};
  // Only a leading $HOME is expanded; anything else relative is not a folder.
  if (variableFirst && raw.compare(0, 5, "$HOME") == 0 && (raw.size() == 5 || raw[5] == '/')) {
    if (home.empty() || home[0] != '/') return {};
    raw = home + raw.substr(5);
  }
  if (raw.empty() || raw[0] != '/') return {};
  return raw;
}

std::string ScreenshotFolder(const std::string& screenshotDir) {
  if (!screenshotDir.empty()) return screenshotDir;
  const char* env = std::getenv("HOME");
  const std::string home = env && env[0] == '/' ? env : "";
  std::string pictures;
  const std::string config = store::ConfigHome();
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    pictures = PicturesFromUserDirs(text, home);
  }
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  if (pictures.empty()) return {};
  if (pictures.back() != '/') pictures += '/';
  return pictures + "Zentrova";
}

std::string SaveScreenshot(const std::string& folder, const std::tm& local, int32_t width,
                           int32_t height, const uint8_t* rgb, std::string* error) {
  if (folder.empty()) {
    *error = "no folder for it: HOME is not set";
    return {};
  }
  std::vector<uint8_t> png;
  if (!EncodePngRgb(width, height, rgb, &png)) {
    *error = "the picture could not be encoded";
    return {};
  }
  if (!MakeFolders(folder, 0777)) {
    *error = "cannot make " + PrintablePath(folder) + ": " + std::strerror(errno);
    return {};
  }
  const std::string stem =
      (folder.back() == '/' ? folder : folder + "/") + "zentrova-" + FileTimeStamp(local);
  // Never written over: a name already taken, by an earlier shot in the
  // same second or by anything else, moves on to the next. A picture appears
  // whole or not at all.
  for (int n = 1; n <= 9999; ++n) {
    std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (WriteFileAtomically(path, png.data(), png.size(), 0666, false, error)) {
      error->clear();
      return path;
    }
    if (errno != EEXIST) return {};
  }
  *error = "every name for this second is taken in " + PrintablePath(folder);
  return {};
}

}  // namespace platform
