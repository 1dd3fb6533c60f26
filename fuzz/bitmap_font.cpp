// BFNT streams of any bytes: every glyph given a picture lies inside the
// pixel store, and the font frees all it took.
#include <cstdint>
#include <cstdlib>

#include "display/bitmap_font.h"
#include "runtime/resources.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Counts live blocks, so a leak or a double free shows.
class CountingMalloc final : public IMalloc {
 public:
  Status QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  void* Alloc(uint32_t size) override {
    ++live;
    return std::malloc(size ? size : 1);
  }
  void* Realloc(void* block, uint32_t size) override { return std::realloc(block, size ? size : 1); }
  void Free(void* block) override {
    if (block) --live;
    std::free(block);
  }
  uint32_t GetSize(void*) override { return 0; }
  int32_t DidAlloc(void*) override { return 0; }
  void HeapMinimize() override {}
  uint32_t refs = 1;
  int64_t live = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CountingMalloc heap;
  BitmapFont* font = CreateBitmapFont(&heap);
  Check(font != nullptr);
  IStream* stream = nullptr;
  Check(CreateMemoryStream(data, size, &stream) == S_OK);
  LoadBitmapFont(font, stream);
  stream->Release();
  for (const Glyph& g : font->glyphs) {
    if (!g.pixels) continue;
    const size_t bytes = size_t(g.width) * font->height;
    Check(g.pixels >= font->pixelStore &&
          g.pixels + bytes <= font->pixelStore + font->pixelStoreSize);
    for (size_t i = 0; i < bytes; ++i) Check(g.pixels[i] == 0 || g.pixels[i] == 0xFF);
  }
  DestroyBitmapFont(font);
  Check(heap.live == 0 && heap.refs == 1);
  return 0;
}
