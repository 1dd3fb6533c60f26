// The screenshot key on a backend with a virtual screen: the 640 x 480 frame
// as the game drew it, palette applied, before any scaling and without the
// dialogs drawn over it.
#pragma once

#include <string>

#include "platform/screen/screen_objects.h"

namespace platform {

// Saves the frame in the screenshot folder (`screenshotDir`, or the
// pictures folder's Zentrova). `windowOrigin` is where the frame is when
// the screen does not know where the last whole one was copied. A shot that
// cannot be written must not stop the game: one line on stderr, and on.
void SaveShownFrame(const ScreenState& screen, Point windowOrigin,
                    const std::string& screenshotDir);

}  // namespace platform
