// The canvas: the 640 x 480 frame of palette slots drawn by WebGL 2, the
// palette applied in the fragment shader as on the desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/simulated/desktop.h"

namespace platform::web::presenter {

// A WebGL 2 context on the page's canvas (#canvas); false with the reason.
bool Init(std::string* error);
// Uploads the frame (640 x 480 slot values) and the 256 slot colours the
// screen shows now, and draws.
void Draw(const std::vector<uint8_t>& frame, const simulated::Desktop& screen);

}  // namespace platform::web::presenter
