/*
 * Puts the 8-bit screen into the X window through a shared-memory image. Attach accepts only a
 * local server with a 24- or 32-bit true- or direct-colour visual, and records that visual's
 * channel masks. Draw rebuilds a 256-entry table of pixel values whenever the palette version
 * changes. It then either redraws everything (black bars plus the whole picture) or, when the
 * layout is unchanged, expands and puts only the changed runs. The server reads the image in its
 * own time, so pending_ marks an outstanding put and Wait syncs before the image is written again.
 * If an image cannot be made, the presenter detaches and Draw returns false.
 */
#include "platform/sdl/x11/x11_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sdl/x11/x11_window.h"

namespace platform::sdl {

namespace {

// Clean rows between two changed runs that go with them rather than costing
// a request of their own.
constexpr int32_t kRowGap = 8;

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// A colour channel (0..255) placed under a visual's mask.
uint32_t Channel(uint8_t value, uint32_t mask) {
  // For a 5-bit mask 0xF800: 200 >> 3 = 25, shifted up 11 places. For an 8-bit mask the value
  // passes through unchanged. A wider mask leaves its low bits zero.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  uint32_t v = bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8) : value >> (8 - bits);
  return (v << shift) & mask;
}

}  // namespace

// The caller must keep r inside the screen and keep the scaled result inside the image. Each row
// of the screen goes to image row (y - origin.y) * n.
void ExpandRect(const ScreenState& screen, const Rect& r, const uint32_t colours[256], int32_t n,
                Point origin, uint32_t* image, int32_t imageStride) {
  const size_t w = static_cast<size_t>(r.Width());
  const size_t stride = static_cast<size_t>(imageStride);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* in = screen.pixels.data() + static_cast<size_t>(y) * screen.width + r.left;
    uint32_t* out = image + static_cast<size_t>((y - origin.y) * n) * stride +
                    static_cast<size_t>((r.left - origin.x) * n);
    if (n == 1) {
      for (size_t x = 0; x < w; ++x) out[x] = colours[in[x]];
      continue;
    }
    // With n = 2 and a width of 3, six pixels are filled on the first image row. That row is then
    // copied to the n - 1 rows below it.
    for (size_t x = 0; x < w; ++x) std::fill_n(out + x * n, n, colours[in[x]]);
    for (int32_t k = 1; k < n; ++k) std::memcpy(out + k * stride, out, w * n * sizeof *out);
  }
}

bool X11Presenter::Attach(SDL_Window* window) {
  Detach();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  // Shared memory reaches only a server on this machine.
  const char* name = DisplayString(d);
  // Only names like ":0" or "unix:0" count as local. A name such as "localhost:0" goes over TCP
  // and is rejected.
  bool local = name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  if (!local || !XShmQueryExtension(d)) return false;
  XWindowAttributes a{};
  // The pixels go out as the renderer's own would, in the window's visual:
  // what OpenGL shows through its colour map, these show alike.
  if (!XGetWindowAttributes(d, info.info.x11.window, &a) || !a.visual ||
      (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
      (a.depth != 24 && a.depth != 32))
    return false;
  display_ = d;
  window_ = info.info.x11.window;
  visual_ = a.visual;
  depth_ = a.depth;
  masks_[0] = static_cast<uint32_t>(a.visual->red_mask);
  masks_[1] = static_cast<uint32_t>(a.visual->green_mask);
  masks_[2] = static_cast<uint32_t>(a.visual->blue_mask);
  // The GC uses default values; Draw sets its foreground before drawing the bars.
  gc_ = XCreateGC(d, window_, 0, nullptr);
  // These force the first Draw to build the colour table and put the whole window.
  whole_ = true;
  paletteVersion_ = ~uint64_t{0};
  return true;
}

void X11Presenter::Detach() {
  if (!display_) return;
  // The image is freed while display_ is still set, since freeing it needs the connection.
  FreeImage();
  if (gc_) XFreeGC(Dpy(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  display_ = nullptr;
}

bool X11Presenter::MakeImage(int32_t width, int32_t height) {
  FreeImage();
  Display* d = Dpy(display_);
  auto* segment = new XShmSegmentInfo{};
  XImage* image = XShmCreateImage(d, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_),
                                  ZPixmap, nullptr, segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  // ExpandRect writes whole 32-bit pixels, and its stride is bytes_per_line / 4, so any other
  // layout is refused.
  if (!image || image->bits_per_pixel != 32 || image->bytes_per_line % 4 != 0) {
    if (image) XDestroyImage(image);
    delete segment;
    return false;
  }
  // Mode 0600 limits the segment to this user; its size is one image's rows.
  segment->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                          IPC_CREAT | 0600);
  void* addr = segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (addr == reinterpret_cast<void*>(-1)) {
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    delete segment;
    return false;
  }
  segment->shmaddr = image->data = static_cast<char*>(addr);
  segment->readOnly = False;
  // A server that shares the display's socket but not this machine's
  // memory (a container) refuses the segment: then OpenGL shows the frames.
  bool refused = false;
  {
    XErrorTrap trap(d);
    XShmAttach(d, segment);
    refused = trap.Caught();
  }
  // Freed with its last user, even if the program dies.
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (refused) {
    // The data pointer is cleared so that XDestroyImage does not free the shared memory as if it
    // were heap memory. The memory is unmapped separately below.
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(addr);
    delete segment;
    return false;
  }
  image_ = image;
  segment_ = segment;
  shmAddr_ = addr;
  return true;
}

void X11Presenter::FreeImage() {
  if (!image_) return;
  Display* d = Dpy(display_);
  auto* segment = static_cast<XShmSegmentInfo*>(segment_);
  XShmDetach(d, segment);
  // Sync so the server has handled the detach before the memory is unmapped below.
  XSync(d, False);
  pending_ = false;
  auto* image = static_cast<XImage*>(image_);
  image->data = nullptr;
  XDestroyImage(image);
  shmdt(shmAddr_);
  delete segment;
  image_ = segment_ = shmAddr_ = nullptr;
}

void X11Presenter::Wait() {
  if (!pending_) return;
  // XSync returns once the server has handled every earlier request, including the puts, so the
  // image can be overwritten.
  XSync(Dpy(display_), False);
  pending_ = false;
}

void X11Presenter::Put(int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t width,
                       int32_t height) {
  // No completion event is asked for (the final False); Wait relies on XSync instead.
  XShmPutImage(Dpy(display_), window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), srcX,
               srcY, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), False);
  pending_ = true;
}

bool X11Presenter::Draw(ScreenState& screen, const Rect& source, int32_t n, int32_t x, int32_t y,
                        int32_t windowWidth, int32_t windowHeight) {
  if (!display_) return false;
  Display* d = Dpy(display_);
  n = std::max(n, 1);
  // Example: source {0,0,320,200}, content {0,8,320,200}, n = 2, x = 10, y = 20. Then shown is
  // {0,8,320,200} and quad is {10,36,640,384}.
  Rect shown = Intersect(Intersect(screen.content, source), {0, 0, screen.width, screen.height});
  Viewport quad;
  if (!IsEmpty(shown))
    quad = {x + (shown.left - source.left) * n, y + (shown.top - source.top) * n,
            shown.Width() * n, shown.Height() * n};
  // On a 32-bit visual every bit outside the colour masks is set, so the pixels are opaque. The
  // same value fills the bars, which makes them black.
  const uint32_t opaque = depth_ == 32 ? ~(masks_[0] | masks_[1] | masks_[2]) : 0;
  if (screen.paletteVersion != paletteVersion_) {
    paletteVersion_ = screen.paletteVersion;
    uint8_t rgba[256 * 4];
    BuildSlotColours(screen.palette ? screen.palette->Entries() : nullptr, rgba);
    for (int i = 0; i < 256; ++i) {
      colours_[i] = Channel(rgba[i * 4], masks_[0]) | Channel(rgba[i * 4 + 1], masks_[1]) |
                    Channel(rgba[i * 4 + 2], masks_[2]) | opaque;
    }
    whole_ = true;
  }
  // The bars and the picture's offsets depend on each of these, so any change means a full redraw.
  if (shown != shown_ || quad != quad_ || windowWidth != windowWidth_ ||
      windowHeight != windowHeight_)
    whole_ = true;
  if (whole_) {
    Wait();
    auto* image = static_cast<XImage*>(image_);
    // A new image is made only when its size differs from the quad's. If that fails, the presenter
    // detaches.
    if (quad.width > 0 && (!image || image->width != quad.width || image->height != quad.height) &&
        !MakeImage(quad.width, quad.height)) {
      Detach();
      return false;
    }
    XSetForeground(d, static_cast<GC>(gc_), opaque);
    // The black around the picture: above, below, left and right of it.
    XRectangle bars[4];
    int count = 0;
    auto bar = [&](int32_t bx, int32_t by, int32_t bw, int32_t bh) {
      if (bw > 0 && bh > 0)
        bars[count++] = {static_cast<short>(bx), static_cast<short>(by),
                         static_cast<unsigned short>(bw), static_cast<unsigned short>(bh)};
    };
    if (quad.width > 0) {
      // The top and bottom bars span the whole width; the side bars cover only the picture's
      // height, so no two bars overlap.
      bar(0, 0, windowWidth, quad.y);
      bar(0, quad.y + quad.height, windowWidth, windowHeight - quad.y - quad.height);
      bar(0, quad.y, quad.x, quad.height);
      bar(quad.x + quad.width, quad.y, windowWidth - quad.x - quad.width, quad.height);
    } else {
      // With nothing to show, the whole window is filled black.
      bar(0, 0, windowWidth, windowHeight);
    }
    if (count) XFillRectangles(d, window_, static_cast<GC>(gc_), bars, count);
    if (quad.width > 0) {
      image = static_cast<XImage*>(image_);
      ExpandRect(screen, shown, colours_, n, {shown.left, shown.top},
                 reinterpret_cast<uint32_t*>(image->data), image->bytes_per_line / 4);
      Put(0, 0, quad.x, quad.y, quad.width, quad.height);
    }
    whole_ = false;
  } else if (quad.width > 0) {
    // runs_ gets the changed parts of shown, with kRowGap as the gap given for merging.
    ChangedRuns(screen, shown, kRowGap, &runs_);
    if (!runs_.empty()) {
      // One wait before any run is written, not one per run.
      Wait();
      auto* image = static_cast<XImage*>(image_);
      for (const Rect& r : runs_) {
        ExpandRect(screen, r, colours_, n, {shown.left, shown.top},
                   reinterpret_cast<uint32_t*>(image->data), image->bytes_per_line / 4);
        // The same offset places the run both in the image and, added to the quad's corner, in the
        // window.
        int32_t sx = (r.left - shown.left) * n, sy = (r.top - shown.top) * n;
        Put(sx, sy, quad.x + sx, quad.y + sy, r.Width() * n, r.Height() * n);
      }
    }
  }
  shown_ = shown;
  quad_ = quad;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  // Dirty state is cleared only after the puts, so the next call sees only later changes. XFlush
  // sends the requests without waiting for the server.
  screen.ClearDirty();
  XFlush(d);
  return true;
}

}  // namespace platform::sdl
