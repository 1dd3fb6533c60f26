/*
 * Gives the game its sprite calls. Drawing shifts y down by the HUD rows into frame rows, and init
 * loads the SP16 and then SP08 banks from resources. The draw and erase wrappers call gSpriteBank
 * directly, so it must already be set.
 */
#include "display/sprite_wrappers.h"

#include "display/screen.h"
#include "runtime/resources.h"
#include "runtime/runtime.h"

namespace {
constexpr uint16_t kBankId = 1000;
}

void PutSprite16(int32_t x, int32_t y, int32_t index) {
  gSpriteBank->DrawSprite(x, y + kHudRows, index, 16);
}

void PutSprite8(int32_t x, int32_t y, int32_t index) {
  gSpriteBank->DrawSprite(x, y + kHudRows, index, 8);
}

void ClearSprites() { gSpriteBank->EraseSprites(); }

Status SpriteBanksInit() {
  if (!gResourceLoader) return E_FAIL;
  struct Bank {
    uint32_t type;
    int32_t size;
  };
  static constexpr Bank kBanks[] = {{MakeTypeCode("SP16"), 16}, {MakeTypeCode("SP08"), 8}};
  Status status = S_OK;
  for (const Bank& bank : kBanks) {
    IStream* stream = nullptr;
    status = gResourceLoader->LoadResourceStream(bank.type, kBankId, ResourceRunLength, &stream);
    // A failed load returns at once, so a failed SP08 load still leaves SP16 loaded.
    if (Failed(status)) return status;
    if (gSpriteBank) {
      // 100 draw records to start with, which DrawSprite grows as needed.
      gSpriteBank->AllocateBank(100, bank.size);
      gSpriteBank->LoadBank(stream, bank.size);
    }
    stream->Release();
  }
  return status;
}

void SpriteBanksShutdown() {}
