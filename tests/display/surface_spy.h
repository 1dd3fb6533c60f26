// A surface that passes every call to a real one and remembers what was
// asked of it; failures can be injected.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace world {

class SurfaceSpy final : public platform::Surface {
 public:
  // Takes over the caller's reference to `inner`.
  explicit SurfaceSpy(platform::Surface* inner) : inner_(inner) {}
  ~SurfaceSpy() override { inner_->Release(); }

  int32_t Width() const override { return inner_->Width(); }
  int32_t Height() const override { return inner_->Height(); }
  int32_t Lock(uint8_t** bits, int32_t* pitch) override {
    ++locks;
    if (lockFailures > 0) {
      --lockFailures;
      return lockFailure;
    }
    return inner_->Lock(bits, pitch);
  }
  int32_t Unlock() override {
    ++unlocks;
    return inner_->Unlock();
  }
  int32_t Restore() override {
    ++restores;
    return inner_->Restore();
  }
  int32_t Blt(const Rect& dst, platform::Surface* src, const Rect& srcRect) override {
    blits.push_back({dst, srcRect});
    if (bltFailures > 0) {
      --bltFailures;
      return bltFailure;
    }
    // The backend knows only its own surfaces.
    if (auto* spy = dynamic_cast<SurfaceSpy*>(src)) src = spy->inner_;
    return inner_->Blt(dst, src, srcRect);
  }
  int32_t SetPalette(platform::PaletteObject* palette) override {
    palettes.push_back(palette);
    return inner_->SetPalette(palette);
  }
  int32_t SetClipper(platform::Clipper* clipper) override { return inner_->SetClipper(clipper); }

  struct Copy {
    Rect dst, src;
  };
  std::vector<Copy> blits;
  std::vector<platform::PaletteObject*> palettes;
  int locks = 0, unlocks = 0, restores = 0;
  int lockFailures = 0;
  int32_t lockFailure = E_FAIL;
  int bltFailures = 0;
  int32_t bltFailure = E_FAIL;

 private:
  platform::Surface* inner_;
};

}  // namespace world
