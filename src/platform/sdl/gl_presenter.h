// Shows the 8-bit virtual screen with OpenGL 3.3: the pixels go to a
// single-channel texture (only the changed, visible part each frame) and a
// fragment shader maps them through a 256-entry palette texture, so a
// palette change costs one 1 KiB upload. Needs a current GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/screen_objects.h"
#include "platform/sdl/view_scaling.h"

namespace platform::sdl {

class GlPresenter {
 public:
  bool Init(std::string* error);
  void Shutdown();

  // Draws the source rectangle of the screen (screen pixels; what lies off
  // the screen is black) into the viewport of a drawable, with black around
  // it. Nearest-neighbour when the sizes differ.
  void Draw(ScreenState& screen, const Rect& source, const Viewport& viewport,
            int32_t drawableWidth, int32_t drawableHeight);

  // The drawable as RGB rows from the top (after Draw, before the swap).
  static std::vector<uint8_t> ReadPixels(int32_t width, int32_t height);

 private:
  void Upload(ScreenState& screen, const Rect& source);

  uint32_t program_ = 0, vao_ = 0, screenTex_ = 0, paletteTex_ = 0;
  int32_t sourceLoc_ = -1, sizeLoc_ = -1;
  int32_t texWidth_ = 0, texHeight_ = 0;
  uint64_t paletteVersion_ = ~uint64_t{0};
  Rect lastSource_;
};

}  // namespace platform::sdl
