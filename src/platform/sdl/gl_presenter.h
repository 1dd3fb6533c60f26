// Shows the 8-bit virtual screen with OpenGL 3.3. The changed rows of the
// part in view are mapped through the palette on the CPU and go up into an
// RGBA texture, which one quad draws where that part lies in the window: on
// the software renderers most desktops without a GPU driver fall back to,
// that costs less than a palette lookup per fragment (bench/palette_lookup).
// The black around the picture is cleared only after it was damaged. Needs
// a current GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/screen_objects.h"
#include "platform/screen/view_scaling.h"

namespace platform::sdl {

class GlPresenter {
 public:
  enum class Filter {
    Sharp,   // whole real pixels per screen pixel (an integer scale)
    Smooth,  // any scale: nearest to the largest integer below, then linear
  };

  bool Init(std::string* error);
  void Shutdown();

  // Draws the source rectangle of the screen (screen pixels; what lies off
  // the screen, or was never written, is black) into the viewport of a
  // drawable, with black around it. bordersDamaged: something else drew
  // over the drawable since the last call (a dialog).
  void Draw(ScreenState& screen, const Rect& source, const Viewport& viewport,
            int32_t drawableWidth, int32_t drawableHeight, Filter filter,
            bool bordersDamaged);

  // Something else drew the frame meanwhile: the next Draw uploads and
  // clears everything.
  void Invalidate() {
    texRect_ = {};
    lastQuad_ = {-1, -1, -1, -1};
  }

  // The drawable as RGB rows from the top (after Draw, before the swap).
  static std::vector<uint8_t> ReadPixels(int32_t width, int32_t height);

 private:
  void Upload(ScreenState& screen, const Rect& shown);
  void UploadRows(const ScreenState& screen, int32_t left, int32_t right, int32_t top,
                  int32_t bottom);

  struct Program {
    uint32_t id = 0;
    int32_t texSize = -1, prescale = -1;
    bool Build(const char* fragment, std::string* error);
  };
  Program sharp_, smooth_;
  uint32_t vao_ = 0, texture_ = 0;
  bool linear_ = false;  // the texture's filter
  bool smoothFailed_ = false;
  Rect texRect_;  // the screen rectangle the texture holds
  uint64_t paletteVersion_ = ~uint64_t{0};
  uint32_t colours_[256] = {};  // RGBA of each slot, as bytes in memory
  std::vector<uint32_t> staging_;
  std::vector<Rect> runs_;
  // Where the picture went last time, and how many more presents clear the
  // whole drawable: every buffer of the swap chain must lose what the
  // damage left in it.
  Viewport lastQuad_;
  int32_t lastWidth_ = 0, lastHeight_ = 0;
  int clearsLeft_ = 0;
};

}  // namespace platform::sdl
