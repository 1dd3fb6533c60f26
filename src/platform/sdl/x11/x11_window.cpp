/*
 * Handles the X side of the SDL window. It installs process-wide Xlib error handlers that log
 * instead of exiting, and a scoped trap that notes errors from the requests made while it exists.
 * Attach takes the display and window from SDL and sets an I/O exit handler that marks the display
 * lost and raises a close request. Each helper checks DisplayLost first, so no further request
 * goes to a dead connection. The helpers answer whether a running window manager offers
 * full-screen state, move the window until its client area lands on a target, and keep the pointer
 * inside a rectangle with four XFixes pointer barriers.
 */
#include "platform/sdl/x11/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/port/close_signals.h"

namespace platform::sdl {

namespace {

// Set by either I/O handler and read through DisplayLost.
std::atomic<bool> gDisplayLost{false};

int OnXError(Display* display, XErrorEvent* e) {
  char text[160] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "zentrova: X error ignored: %s (request %u.%u)\n", text,
               static_cast<unsigned>(e->request_code), static_cast<unsigned>(e->minor_code));
  // Returning 0 after logging lets the program carry on past a protocol error, where Xlib's
  // default handler would exit.
  return 0;
}

int OnIOError(Display*) {
  // exchange makes only the first loss print a message.
  if (!gDisplayLost.exchange(true))
    std::fprintf(stderr, "zentrova: the connection to the display was lost\n");
  return 0;
}

// Xlib's default here exits at once; returning leaves the connection dead
// but the program alive, its further requests going nowhere.
void OnIOErrorExit(Display*, void*) {
  gDisplayLost.store(true);
  RaiseCloseRequest();
}

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// One flag shared by every trap; each trap clears it when it starts.
bool gTrapped = false;
int OnTrappedError(Display*, XErrorEvent*) {
  gTrapped = true;
  return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(void* display) : display_(display) {
  // Sync first, so errors from earlier requests go to the previous handler and not to this trap.
  XSync(Dpy(display_), False);
  gTrapped = false;
  usual_ = reinterpret_cast<void*>(XSetErrorHandler(&OnTrappedError));
}

XErrorTrap::~XErrorTrap() {
  // Sync so errors from requests made inside the scope reach the trap before the previous handler
  // comes back.
  XSync(Dpy(display_), False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(usual_));
}

bool XErrorTrap::Caught() {
  // Errors are only seen once the server's replies are read, hence the sync. Once the flag is set
  // it stays set for the rest of the trap.
  XSync(Dpy(display_), False);
  return gTrapped;
}

bool X11Window::Attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  root_ = DefaultRootWindow(Dpy(display_));
  // Set per display, so losing the server leaves the program running, with a close request raised.
  XSetIOErrorExitHandler(Dpy(display_), &OnIOErrorExit, nullptr);
  return true;
}

void X11Window::InstallErrorHandlers() {
  // Process-wide; an XErrorTrap replaces the first of these only while it exists.
  XSetErrorHandler(&OnXError);
  XSetIOErrorHandler(&OnIOError);
}

bool X11Window::DisplayLost() { return gDisplayLost.load(); }

bool X11Window::WindowManagerFullScreen() {
  if (!display_ || DisplayLost()) return false;
  Display* d = Dpy(display_);
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
  Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // A window manager that has gone leaves its check window's id behind.
  bool running = false;
  // A window manager is taken as running only if the check window named on the root names itself
  // in the same property.
  if (XGetWindowProperty(d, root_, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1) {
    Window wm = *reinterpret_cast<Window*>(data);
    XFree(data);
    data = nullptr;
    if (XGetWindowProperty(d, wm, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1)
      running = *reinterpret_cast<Window*>(data) == wm;
  }
  if (data) XFree(data);
  data = nullptr;
  if (!running) return false;
  bool offered = false;
  // Up to 4096 supported atoms are read from the root and searched for the full-screen state.
  if (XGetWindowProperty(d, root_, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    Atom* atoms = reinterpret_cast<Atom*>(data);
    offered = std::find(atoms, atoms + count, full) != atoms + count;
  }
  if (data) XFree(data);
  return offered;
}

bool X11Window::ClientOrigin(int* x, int* y) {
  if (!display_ || DisplayLost()) return false;
  Window child;
  // Turning the window's (0,0) into root coordinates gives the client area's place on the screen,
  // whatever frame surrounds it.
  return XTranslateCoordinates(Dpy(display_), window_, root_, 0, 0, x, y, &child) != 0;
}

bool X11Window::MoveClientTo(int x, int y) {
  if (!display_ || DisplayLost()) return false;
  Display* d = Dpy(display_);
  // Example: the target is (100,100) and the first look finds (90,120). The request becomes
  // (110,80). The request is corrected again only after a place has held for three more looks. Up
  // to 40 looks 10 ms apart are made before giving up with false.
  int askX = x, askY = y, lastX = 0, lastY = 0, steady = 0;
  // The window manager answers in its own time; a place that has held for
  // a few looks is where it put the window, and the request is corrected
  // by what it was off.
  for (int look = 0; look < 40; ++look) {
    int ax, ay;
    if (!ClientOrigin(&ax, &ay)) return false;
    if (ax == x && ay == y) return true;
    steady = (look > 0 && ax == lastX && ay == lastY) ? steady + 1 : 0;
    lastX = ax;
    lastY = ay;
    if (look == 0 || steady >= 3) {
      askX += x - ax;
      askY += y - ay;
      XMoveWindow(d, window_, askX, askY);
      XSync(d, False);
      steady = 0;
    }
    SDL_Delay(10);
  }
  return false;
}

void X11Window::ReleaseBarriers() {
  for (int i = 0; i < barrierCount_; ++i) XFixesDestroyPointerBarrier(Dpy(display_), barriers_[i]);
  if (barrierCount_) XFlush(Dpy(display_));
  barrierCount_ = 0;
}

void X11Window::Confine(const SDL_Rect* rect) {
  if (!display_ || DisplayLost()) return;
  ReleaseBarriers();
  // A null rect only releases the barriers already set.
  if (!rect) return;
  Display* d = Dpy(display_);
  int eventBase, errorBase, major = 0, minor = 0;
  // Pointer barriers need XFixes 5 or later; with anything older the pointer is left free.
  if (!XFixesQueryExtension(d, &eventBase, &errorBase) || !XFixesQueryVersion(d, &major, &minor) ||
      major < 5)
    return;
  int ox, oy;
  if (!ClientOrigin(&ox, &oy)) return;
  // Only a rectangle on the screen, at least a pixel each way, makes valid
  // barriers.
  int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
  // rect is relative to the client area. It is moved into screen coordinates and clamped to the
  // screen.
  int x1 = std::clamp(ox + rect->x, 0, screenW), y1 = std::clamp(oy + rect->y, 0, screenH);
  int x2 = std::clamp(ox + rect->x + rect->w, 0, screenW);
  int y2 = std::clamp(oy + rect->y + rect->h, 0, screenH);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  // Barriers keep the pointer on the side it is on: it goes inside first.
  Window rootReturn, childReturn;
  int px, py, wx, wy;
  unsigned int mask;
  if (XQueryPointer(d, root_, &rootReturn, &childReturn, &px, &py, &wx, &wy, &mask)) {
    // The nearest point inside the rectangle. The right and bottom limits are x2 - 1 and y2 - 1.
    int cx = std::clamp(px, x1, x2 - 1), cy = std::clamp(py, y1, y2 - 1);
    if (cx != px || cy != py) XWarpPointer(d, None, root_, 0, 0, 0, 0, cx, cy);
  }
  // Each barrier lets the pointer cross only toward the inside. The left edge allows only +x
  // movement, and likewise for the others.
  barriers_[0] = XFixesCreatePointerBarrier(d, window_, x1, y1, x1, y2, BarrierPositiveX, 0, nullptr);
  barriers_[1] = XFixesCreatePointerBarrier(d, window_, x2, y1, x2, y2, BarrierNegativeX, 0, nullptr);
  barriers_[2] = XFixesCreatePointerBarrier(d, window_, x1, y1, x2, y1, BarrierPositiveY, 0, nullptr);
  barriers_[3] = XFixesCreatePointerBarrier(d, window_, x1, y2, x2, y2, BarrierNegativeY, 0, nullptr);
  barrierCount_ = 4;
  XFlush(d);
}

}  // namespace platform::sdl
