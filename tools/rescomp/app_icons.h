// Desktop icons drawn from one of the game's own 32 x 32 icons, at the sizes
// an icon theme asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// The sizes written, in pixels: every size a desktop menu or store uses.
extern const int kAppIconSizes[6];

// Scales a square RGBA picture of side `from` to side `to`. Whole multiples
// repeat pixels, so pixel art stays sharp; any other ratio averages the
// covered area with alpha weighting, so transparent pixels add no colour.
std::vector<uint8_t> ScaleIcon(const std::vector<uint8_t>& rgba, int from, int to);

// Writes DIR/<size>x<size>/apps/NAME.png for every size of kAppIconSizes.
bool WriteAppIcons(const std::vector<uint8_t>& rgba, int side, const std::string& dir,
                   const std::string& name, std::string* error);

// The same picture as a Windows icon file (PATH.ico) at the sizes Windows
// shows a program's icon at: 32-bit bitmaps up to 64 px, a PNG at 256.
bool WriteWindowsIcon(const std::vector<uint8_t>& rgba, int side, const std::string& path,
                      std::string* error);

}  // namespace rescomp
