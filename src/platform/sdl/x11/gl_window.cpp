/*
 * Makes one OpenGL 3.3 core context for an SDL window and drives it: either SDL makes it
 * (CreateSdl) or it is made here through GLX over the window's X window (CreateX). Both create
 * calls start with Destroy, and after a success only one of sdl_ and glx_ is set. MakeCurrent,
 * Swap, DrawableSize and SetVsync each branch on whichever handle is set. The GLX path picks a
 * framebuffer config in the window's existing visual, and it checks server errors through
 * XErrorTrap, because X reports errors after the fact.
 */
#include "platform/sdl/x11/gl_window.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include "platform/sdl/x11/x11_window.h"

namespace platform::sdl {

namespace {

Display* Dpy(void* d) { return static_cast<Display*>(d); }
GLXContext Ctx(void* c) { return static_cast<GLXContext>(c); }

// Matches name only as a whole word of the space-separated list: it must start the list or follow
// a space, and end at a space or the end. So "GLX_EXT_swap_control" is not found inside
// "GLX_EXT_swap_control_tear". A null list gives false.
bool HasExtension(const char* list, const char* name) {
  size_t n = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += n) {
    bool starts = p == list || p[-1] == ' ';
    if (starts && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

template <typename F>
F Proc(const char* name) {
  // Callers treat a null pointer as the entry point being unavailable.
  return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// A double-buffered RGBA configuration drawing into windows of the given
// visual, with the fewest extras (no depth, stencil or samples are used).
GLXFBConfig PickConfig(Display* d, int screen, VisualID visual) {
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(d, screen, &count);
  GLXFBConfig best = nullptr;
  int bestExtras = 0;
  for (int i = 0; i < count; ++i) {
    auto get = [&](int attribute) {
      int v = 0;
      glXGetFBConfigAttrib(d, configs[i], attribute, &v);
      return v;
    };
    // Only configs in the window's own visual can draw into that window, so every other config is
    // skipped.
    if (static_cast<VisualID>(get(GLX_VISUAL_ID)) != visual || !get(GLX_DOUBLEBUFFER) ||
        !(get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) || !(get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
      continue;
    // Cost of buffers nothing uses, where one sample weighs as much as 64 bits of depth. A config
    // with 2 samples and no depth (128) loses to one with 24 depth and 8 stencil bits (32).
    // Because the test below is strict, the first config found wins a tie.
    int extras = get(GLX_DEPTH_SIZE) + get(GLX_STENCIL_SIZE) + 64 * get(GLX_SAMPLES) +
                 get(GLX_ACCUM_RED_SIZE);
    if (!best || extras < bestExtras) {
      best = configs[i];
      bestExtras = extras;
    }
  }
  if (configs) XFree(configs);
  return best;
}

}  // namespace

bool GlWindow::CreateSdl(SDL_Window* window, std::string* error) {
  Destroy();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  window_ = window;
  sdl_ = context;
  // Made current at once, so GL calls after a successful return go to this context.
  MakeCurrent();
  return true;
}

bool GlWindow::CreateX(SDL_Window* window, std::string* error) {
  Destroy();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Only an X window has the display and window id that GLX needs.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    *error = "the window is not an X window";
    return false;
  }
  Display* d = info.info.x11.display;
  ::Window w = info.info.x11.window;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || !a.visual) {
    *error = "the X window cannot be read";
    return false;
  }
  int screen = XScreenNumberOfScreen(a.screen);
  int major = 0, minor = 0;
  // GLX 1.3 is the version that brings the framebuffer configs and glXMakeContextCurrent used
  // below.
  if (!glXQueryVersion(d, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
    *error = "the X server offers no GLX 1.3";
    return false;
  }
  GLXFBConfig config = PickConfig(d, screen, XVisualIDFromVisual(a.visual));
  if (!config) {
    *error = "OpenGL cannot draw in the window's visual";
    return false;
  }
  auto create = Proc<PFNGLXCREATECONTEXTATTRIBSARBPROC>("glXCreateContextAttribsARB");
  // Both are needed: the entry point, and the extension named for this screen.
  if (!create || !HasExtension(glXQueryExtensionsString(d, screen), "GLX_ARB_create_context")) {
    *error = "the X server cannot make an OpenGL 3.3 context";
    return false;
  }
  const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                            3,
                            GLX_CONTEXT_MINOR_VERSION_ARB,
                            3,
                            GLX_CONTEXT_PROFILE_MASK_ARB,
                            GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                            None};
  GLXContext context = nullptr;
  {
    XErrorTrap trap(d);
    context = create(d, config, nullptr, True, attributes);
    // A context that came back even though the server reported an error is thrown away.
    if (trap.Caught() && context) {
      glXDestroyContext(d, context);
      context = nullptr;
    }
    // Binding the context to the window makes it current and also shows it can draw there. If the
    // bind fails, the context is discarded.
    if (context && (!glXMakeContextCurrent(d, w, w, context) || trap.Caught())) {
      glXDestroyContext(d, context);
      context = nullptr;
    }
  }
  if (!context) {
    *error = "no OpenGL 3.3 context";
    return false;
  }
  // The fields are set only on success, so Ready stays false after any failure above.
  window_ = window;
  display_ = d;
  xWindow_ = w;
  glx_ = context;
  return true;
}

// Each context is released before it is deleted. Every handle is cleared afterwards, so a second
// call does nothing.
void GlWindow::Destroy() {
  if (sdl_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdl_));
  }
  if (glx_) {
    glXMakeContextCurrent(Dpy(display_), None, None, nullptr);
    glXDestroyContext(Dpy(display_), Ctx(glx_));
  }
  sdl_ = glx_ = display_ = nullptr;
  xWindow_ = 0;
  window_ = nullptr;
}

void GlWindow::MakeCurrent() {
  if (sdl_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdl_));
  if (glx_) glXMakeContextCurrent(Dpy(display_), xWindow_, xWindow_, Ctx(glx_));
}

void GlWindow::Swap() {
  if (sdl_) SDL_GL_SwapWindow(window_);
  if (glx_) glXSwapBuffers(Dpy(display_), xWindow_);
}

void GlWindow::DrawableSize(int* width, int* height) {
  *width = *height = 0;
  if (sdl_) {
    SDL_GL_GetDrawableSize(window_, width, height);
  } else if (window_) {
    // X windows have no separate pixel size.
    SDL_GetWindowSize(window_, width, height);
  }
}

bool GlWindow::SetVsync(bool wanted) {
  if (sdl_) {
    if (!wanted) {
      SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
      SDL_GL_SetSwapInterval(1);
    }
    // The answer is whatever interval the driver reports now, not the one that was asked for.
    return SDL_GL_GetSwapInterval() != 0;
  }
  if (!glx_) return false;
  Display* d = Dpy(display_);
  const char* extensions = glXQueryExtensionsString(d, DefaultScreen(d));
  XErrorTrap trap(d);
  if (HasExtension(extensions, "GLX_EXT_swap_control")) {
    auto set = Proc<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT");
    if (!set) return false;
    // Adaptive (-1) only when the tear extension is listed. Otherwise 1, or 0 when vsync is not
    // wanted.
    int interval = !wanted ? 0 : HasExtension(extensions, "GLX_EXT_swap_control_tear") ? -1 : 1;
    set(d, xWindow_, interval);
    unsigned int granted = 0;
    glXQueryDrawable(d, xWindow_, GLX_SWAP_INTERVAL_EXT, &granted);
    // The interval is read back from the drawable, and any server error counts as no vsync.
    return !trap.Caught() && granted != 0;
  }
  if (HasExtension(extensions, "GLX_MESA_swap_control")) {
    auto set = Proc<int (*)(unsigned int)>("glXSwapIntervalMESA");
    auto get = Proc<int (*)()>("glXGetSwapIntervalMESA");
    if (!set || !get) return false;
    set(wanted ? 1 : 0);
    return !trap.Caught() && get() != 0;
  }
  // The oldest form can neither turn vsync off nor say what it did.
  return false;
}

}  // namespace platform::sdl
