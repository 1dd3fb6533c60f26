// Screenshots (PrintScreen or F12): the folder they go to, their names, and
// writing them without ever replacing a file. No backend here, so all of it
// runs in tests without a display.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// XDG_PICTURES_DIR as a user-dirs.dirs text sets it (the last assignment
// counts), with a leading $HOME replaced by `home`. Empty when it is not
// set, or not to an absolute folder.
std::string PicturesFromUserDirs(std::string_view text, const std::string& home);

// `screenshotDir` (the option) when set; else <pictures>/Zentrova, where
// <pictures> comes from ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs or is
// ~/Pictures. Empty when there is no home folder to go by.
std::string ScreenshotFolder(const std::string& screenshotDir);

// Writes the RGB picture (three bytes a pixel, rows from the top) to
// `folder`, made when missing, as zentrova-YYYYMMDD-HHMMSS.png of `local`,
// or -2, -3... when that name is taken. Returns the path written, or an
// empty string with the reason in `error`.
std::string SaveScreenshot(const std::string& folder, const std::tm& local, int32_t width,
                           int32_t height, const uint8_t* rgb, std::string* error);

}  // namespace platform
