// The back buffer with its nested lock, the dirty list and the copy to the
// screen, and the window's view of the display.
#include <algorithm>
#include <cstdint>

#include "display/display_device.h"
#include "runtime/std_window.h"

namespace {

// The back-buffer area a dirty rectangle reads (moved by the source offset
// and cut to the buffer) and where it lands on the screen. False when
// nothing of it can be copied.
bool PlaceCopy(const Rect& dirtyRect, Point offset, const Rect& frame, int64_t dx, int64_t dy,
               Rect* source, Rect* dest) {
  // All sums are int64, so dirty edges moved by the offset near the int32 limits cannot wrap.
  const int64_t left = std::max<int64_t>(int64_t(dirtyRect.left) + offset.x, frame.left);
  const int64_t top = std::max<int64_t>(int64_t(dirtyRect.top) + offset.y, frame.top);
  const int64_t right = std::min<int64_t>(int64_t(dirtyRect.right) + offset.x, frame.right);
  const int64_t bottom = std::min<int64_t>(int64_t(dirtyRect.bottom) + offset.y, frame.bottom);
  if (right <= left || bottom <= top) return false;
  // Example: dirty (10, 10, 50, 30) with offset (5, 0), dx 100 and dy 20, inside a large frame,
  // reads back-buffer (15, 10, 55, 30) and lands at (110, 30, 150, 50).
  const int64_t moveX = dx - offset.x;
  const int64_t moveY = dy - offset.y;
  const int64_t limit = INT32_MAX;
  if (left + moveX < -limit || right + moveX > limit || top + moveY < -limit ||
      bottom + moveY > limit)
    return false;  // lands nowhere on any screen
  *source = Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  *dest = Rect{int32_t(left + moveX), int32_t(top + moveY), int32_t(right + moveX),
               int32_t(bottom + moveY)};
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// IFrameBuffer

Status DisplayFrameBuffer::CreateBuffer(int32_t width, int32_t height, int32_t) {
  DisplayDevice* d = object_;
  platform::ScreenDevice* screen = d->runtime ? d->runtime->directDraw : nullptr;
  if (!screen) return E_FAIL;
  platform::Surface* surface = nullptr;
  // The old back buffer is released only after the new surface exists, so a failure keeps the old
  // buffer and its size.
  Status s = screen->CreateSurface(width, height, &surface);
  if (Failed(s) || !surface) return Failed(s) ? s : E_FAIL;
  if (d->backBuffer) d->backBuffer->Release();
  d->backBuffer = surface;
  d->bufferWidth = width;
  d->bufferHeight = height;
  return s;
}

Status DisplayFrameBuffer::GetSize(Rect* rect, int32_t* width) {
  DisplayDevice* d = object_;
  if (rect) *rect = d->Frame();
  if (width) *width = d->bufferWidth;
  return S_OK;
}

Status DisplayFrameBuffer::Lock(uint8_t** bits, int32_t* pitch) {
  DisplayDevice* d = object_;
  Status s = S_OK;
  // Only the outermost Lock touches the surface. Nested locks reuse the captured pointer and
  // pitch.
  if (d->lockDepth == 0) {
    if (!d->backBuffer) return E_FAIL;
    uint8_t* p = nullptr;
    int32_t rowPitch = 0;
    s = d->backBuffer->Lock(&p, &rowPitch);
    // A lost surface is restored and locked once more. If that also fails, the error is returned
    // and the depth is not raised.
    if (s == platform::kErrSurfaceLost) {
      d->backBuffer->Restore();
      s = d->backBuffer->Lock(&p, &rowPitch);
    }
    if (Failed(s)) return s;
    d->lockedBits = p;
    d->lockedPitch = rowPitch;
  }
  if (bits) *bits = d->lockedBits;
  if (pitch) *pitch = d->lockedPitch;
  ++d->lockDepth;
  return s;
}

Status DisplayFrameBuffer::Unlock() {
  DisplayDevice* d = object_;
  if (d->lockDepth <= 0) return E_FAIL;  // an Unlock without its Lock
  if (--d->lockDepth > 0) return S_OK;
  // Only the pointer is cleared; lockedPitch keeps its last value.
  d->lockedBits = nullptr;
  return d->backBuffer->Unlock();
}

// ---------------------------------------------------------------------------
// IPresenter

Status DisplayPresenter::InitDirtyList(int32_t capacity, int32_t) {
  DisplayDevice* d = object_;
  IMalloc* allocator = nullptr;
  Status s = d->GetAllocator(&allocator);
  if (Failed(s)) return s;
  // Room for at least one rectangle: a full list collapses into one.
  const int32_t slots = std::max(capacity, 1);
  auto* rects = static_cast<Rect*>(allocator->Alloc(uint32_t(slots) * sizeof(Rect)));
  if (!rects) {
    allocator->Release();
    return E_OUTOFMEMORY;
  }
  if (d->dirty.rects) allocator->Free(d->dirty.rects);
  d->dirty.rects = rects;
  // A capacity of zero or less stores 0, so every AddDirtyRect goes to the collapse path and uses
  // the single spare slot.
  d->dirty.capacity = std::max(capacity, 0);
  d->dirty.count = 0;
  allocator->Release();
  return S_OK;
}

Status DisplayPresenter::SetSourceOffset(int32_t x, int32_t y) {
  object_->sourceOffset = Point{x, y};
  return S_OK;
}

Status DisplayPresenter::AddDirtyRect(const Rect* rect) {
  DirtyList& list = object_->dirty;
  if (!list.rects) return S_OK;  // no list yet: nothing to remember
  if (rect && list.count < list.capacity) {
    list.rects[list.count++] = *rect;
    return S_OK;
  }
  // A null rectangle or a full list collapses the list into one rectangle the size of the display
  // rect, placed at 0, 0.
  const Rect& r = object_->displayRect;
  list.rects[0] = Rect{0, 0, r.right - r.left, r.bottom - r.top};
  list.count = 1;
  return S_OK;
}

Status DisplayPresenter::Present() {
  DisplayDevice* d = object_;
  platform::ScreenDevice* screen = d->runtime ? d->runtime->directDraw : nullptr;
  platform::Surface* primary = d->runtime ? d->runtime->primarySurface : nullptr;
  Point origin;
  // origin stays at 0, 0 when there is no window handle.
  if (d->window && d->window->handle) platform::Os().Windows().ClientToScreen(d->window->handle, &origin);
  Status status = screen ? screen->WaitForVerticalBlank() : E_FAIL;
  if (primary && d->backBuffer) {
    const Rect frame = d->Frame();
    const int64_t dx = int64_t(d->displayRect.left) + origin.x;
    const int64_t dy = int64_t(d->displayRect.top) + origin.y;
    // Rectangles are copied newest first. The status left at the end is that of the last Blt
    // tried, or of the vertical-blank wait when no copy ran.
    for (int32_t i = d->dirty.count - 1; i >= 0; --i) {
      Rect source, dest;
      if (!PlaceCopy(d->dirty.rects[i], d->sourceOffset, frame, dx, dy, &source, &dest))
        continue;
      status = primary->Blt(dest, d->backBuffer, source);
      // The lost rectangle is not copied again; the surface is only restored for later copies.
      if (status == platform::kErrSurfaceLost) primary->Restore();
    }
  }
  // The list is emptied whatever the copies returned.
  d->dirty.count = 0;
  if (screen) screen->Flush();
  return status;
}

Status DisplayPresenter::DiscardDirtyRects(int32_t) {
  object_->dirty.count = 0;
  return S_OK;
}

// ---------------------------------------------------------------------------
// IDisplay

Status DisplayWindowLink::SetWindow(StdWindow* window) {
  object_->window = window;
  return S_OK;
}

Status DisplayWindowLink::GetRect(Rect* out) {
  if (out) *out = object_->displayRect;
  return S_OK;
}

Status DisplayWindowLink::SetRect(const Rect* in) {
  if (in) object_->displayRect = *in;
  return S_OK;
}

Status DisplayWindowLink::SetEventTarget(IEventSink* target) {
  DisplayDevice* d = object_;
  // AddRef runs before the release, so setting the same target again keeps it alive.
  if (target) target->AddRef();
  SafeRelease(d->eventTarget);
  d->eventTarget = target;
  return S_OK;
}

Status DisplayWindowLink::Refresh() {
  // A null rectangle turns the list into one full-display rectangle, which Present then copies.
  object_->presenter.AddDirtyRect(nullptr);
  object_->presenter.Present();
  return S_OK;
}

Status DisplayWindowLink::RestorePalette() {
  Runtime* rt = object_->runtime;
  platform::Surface* primary = rt ? rt->primarySurface : nullptr;
  if (!primary) return E_FAIL;
  // Any palette is detached before the runtime's palette is set again.
  primary->SetPalette(nullptr);
  return primary->SetPalette(rt->palette);
}
