/*
 * Draws a rectangle of an 8-bit palettised screen into an OpenGL drawable. Draw clips the source
 * rectangle to the screen and works out the window quad for it. After any damage it clears the
 * black border once per swap-chain buffer. It then calls Upload, which maps palette indices to
 * RGBA on the CPU through colours_ and sends either the whole shown area or only the changed runs
 * into one texture. Last, one four-vertex strip is drawn with the sharp program, or with the
 * smooth program, which is built on first use. Init needs a current context before any Draw, and
 * ReadPixels reads back the back buffer before the swap.
 */
#include "platform/sdl/gl_presenter.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::sdl {

namespace {

// Buffers a swap chain may rotate through.
constexpr int kSwapBuffers = 3;
// Clean rows between two changed runs that are uploaded with them rather
// than costing a call of their own.
constexpr int32_t kRowGap = 8;
// Pixels converted per texture upload call.
constexpr size_t kStagingPixels = 640 * 64;

// The quad needs no vertex buffer: the two low bits of gl_VertexID give corners (0,0), (1,0),
// (0,1), (1,1), which a triangle strip joins into the full viewport. y is flipped so that texel
// row 0 lands at the top, and vTexel is in whole texel units.
const char* kVertexShader = R"(#version 330 core
uniform vec2 uTexSize;
out vec2 vTexel;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vTexel = corner * uTexSize;
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)";

// Whole real pixels per texel: the plainest sample, which software
// renderers run fastest.
const char* kSharpShader = R"(#version 330 core
uniform sampler2D uScreen;
uniform vec2 uTexSize;
in vec2 vTexel;
out vec4 colour;
void main() { colour = texture(uScreen, vTexel / uTexSize); }
)";

// Any scale: as if scaled up by the whole number uPrescale with nearest
// neighbours and then linearly to its size, so texels stay sharp squares
// and only their edges blend, over less than one real pixel.
const char* kSmoothShader = R"(#version 330 core
uniform sampler2D uScreen;
uniform vec2 uTexSize;
uniform float uPrescale;
in vec2 vTexel;
out vec4 colour;
void main() {
  vec2 base = floor(vTexel);
  vec2 offset = fract(vTexel) - 0.5;
  float inner = 0.5 - 0.5 / uPrescale;
  vec2 edge = (offset - clamp(offset, -inner, inner)) * uPrescale + 0.5;
  colour = texture(uScreen, (base + edge) / uTexSize);
}
)";

// Returns 0 on failure, with the first 1024 bytes of the compile log in *error and the shader
// already deleted, so callers have only the other shader to release.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// The sampler is set to unit 0 once here, because uniform values persist in the program. A uniform
// the shader lacks, such as uPrescale in the sharp one, gets location -1, which Draw checks before
// setting it.
bool GlPresenter::Program::Build(const char* fragment, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // Deleting after the link only marks the shaders, and the linked program keeps its code.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    *error = std::string("shader link: ") + log;
    return false;
  }
  glUseProgram(id);
  glUniform1i(glGetUniformLocation(id, "uScreen"), 0);
  texSize = glGetUniformLocation(id, "uTexSize");
  prescale = glGetUniformLocation(id, "uPrescale");
  return true;
}

// Shutdown on failure releases whatever was made before the failing step.
bool GlPresenter::Init(std::string* error) {
  // The smooth program is built when first needed: every program costs the
  // software renderers memory for its compiled code.
  if (!sharp_.Build(kSharpShader, error)) {
    Shutdown();
    return false;
  }
  glGenVertexArrays(1, &vao_);  // the core profile draws nothing without one
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  linear_ = false;
  texRect_ = {};
  // All ones will not match the screen's version on the first Upload in the usual case, so
  // colours_ is built before any pixel is converted.
  paletteVersion_ = ~uint64_t{0};
  lastQuad_ = {};
  lastWidth_ = lastHeight_ = 0;
  clearsLeft_ = 0;
  return true;
}

void GlPresenter::Shutdown() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (Program* p : {&sharp_, &smooth_}) {
    if (p->id) glDeleteProgram(p->id);
    *p = {};
  }
  texture_ = vao_ = 0;
  staging_ = {};
}

// Converts rows [top, bottom) × [left, right) of screen indices to RGBA and places them at their
// offset inside texRect_. Each band is sized to about kStagingPixels: a width of 640 gives 40960 /
// 640 = 64 rows per call, a width of 1920 gives 21, and any width over 40960 gives 1. staging_ is
// reused, so its capacity stays at the largest band.
void GlPresenter::UploadRows(const ScreenState& screen, int32_t left, int32_t right, int32_t top,
                             int32_t bottom) {
  size_t w = static_cast<size_t>(right - left);
  // A band at a time, so that the staging buffer stays small.
  const int32_t band = std::max<int32_t>(1, static_cast<int32_t>(kStagingPixels / std::max<size_t>(w, 1)));
  for (int32_t y0 = top; y0 < bottom; y0 += band) {
    int32_t y1 = std::min(bottom, y0 + band);
    staging_.resize(w * static_cast<size_t>(y1 - y0));
    uint32_t* out = staging_.data();
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* in = screen.pixels.data() + static_cast<size_t>(y) * screen.width + left;
      for (size_t x = 0; x < w; ++x) *out++ = colours_[in[x]];
    }
    // The texture's origin is texRect_'s top-left corner, not the screen's, hence the subtraction.
    // RGBA rows are whole multiples of 4 bytes, so the unpack alignment of 4 set in Upload holds.
    glTexSubImage2D(GL_TEXTURE_2D, 0, left - texRect_.left, y0 - texRect_.top,
                    static_cast<GLsizei>(w), y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  }
}

// The unpack state is reset on every call because the dialog renderer shares the context and may
// leave it changed.
void GlPresenter::Upload(ScreenState& screen, const Rect& shown) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  bool all = false;
  if (screen.paletteVersion != paletteVersion_) {
    paletteVersion_ = screen.paletteVersion;
    uint8_t rgba[256 * 4];
    BuildSlotColours(screen.palette ? screen.palette->Entries() : nullptr, rgba);
    // Each colours_ entry holds the four bytes in memory order, which is the order that GL_RGBA
    // with GL_UNSIGNED_BYTE reads.
    std::memcpy(colours_, rgba, sizeof rgba);
    all = true;
  }
  if (shown != texRect_) {
    // Only the part in view is held, so a large desktop costs no more than
    // the frame on it.
    texRect_ = shown;
    // Reallocating leaves the contents undefined, so the whole area must be uploaded again.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, shown.Width(), shown.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    all = true;
  }
  if (all) {
    UploadRows(screen, shown.left, shown.right, shown.top, shown.bottom);
  } else {
    // Changed rows fewer than kRowGap apart are merged into one run, so each run costs one upload
    // call.
    ChangedRuns(screen, shown, kRowGap, &runs_);
    for (const Rect& r : runs_) UploadRows(screen, r.left, r.right, r.top, r.bottom);
  }
  screen.ClearDirty();
}

void GlPresenter::Draw(ScreenState& screen, const Rect& source, const Viewport& viewport,
                       int32_t drawableWidth, int32_t drawableHeight, Filter filter,
                       bool bordersDamaged) {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // shown is the part of the source that lies on the screen and was written, in screen pixels.
  Rect shown = Intersect(Intersect(screen.content, source), {0, 0, screen.width, screen.height});
  Viewport quad;
  if (!IsEmpty(shown) && !IsEmpty(source)) {
    double sx = static_cast<double>(viewport.width) / source.Width();
    double sy = static_cast<double>(viewport.height) / source.Height();
    // Both edges are rounded from the same origin and then subtracted, so neighbouring edges meet
    // without gaps. For example, with a source 320 wide in a 960-wide viewport, sx is 3, and a
    // shown.left 10 past source.left gives x0 = viewport.x + 30.
    auto at = [](int32_t base, double scale, int32_t offset) {
      return base + static_cast<int32_t>(std::lround(offset * scale));
    };
    int32_t x0 = at(viewport.x, sx, shown.left - source.left);
    int32_t y0 = at(viewport.y, sy, shown.top - source.top);
    quad = {x0, y0, at(viewport.x, sx, shown.right - source.left) - x0,
            at(viewport.y, sy, shown.bottom - source.top) - y0};
  }
  // Each buffer of the swap chain keeps the old picture or the damage, so every one must be
  // cleared. That is kSwapBuffers presents in a row after any move or resize. Invalidate forces
  // this by setting lastQuad_ to -1.
  if (bordersDamaged || quad != lastQuad_ || drawableWidth != lastWidth_ ||
      drawableHeight != lastHeight_) {
    clearsLeft_ = kSwapBuffers;
  }
  lastQuad_ = quad;
  lastWidth_ = drawableWidth;
  lastHeight_ = drawableHeight;
  glViewport(0, 0, drawableWidth, drawableHeight);
  if (clearsLeft_ > 0) {
    --clearsLeft_;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Dirty marks are dropped even when nothing is drawn, so that they do not pile up. The texture
  // is left as it was.
  if (IsEmpty(shown) || quad.width <= 0 || quad.height <= 0) {
    screen.ClearDirty();
    return;
  }
  Upload(screen, shown);
  // GL's viewport origin is the bottom-left corner.
  glViewport(quad.x, drawableHeight - quad.y - quad.height, quad.width, quad.height);
  // prescale 0 selects the sharp program. A height of 960 for 400 rows gives a scale of 2.4 and a
  // prescale of 2. An exact 3× with a width that divides evenly stays at 0. A scale below 1, such
  // as 0.5, gives max(1, 0) = 1.
  float prescale = 0.0f;
  if (filter == Filter::Smooth) {
    double scale = static_cast<double>(quad.height) / shown.Height();
    // A whole-number scale is sharp as it is.
    if (std::abs(scale - std::round(scale)) > 1e-9 || quad.width % shown.Width() != 0)
      prescale = static_cast<float>(std::max(1.0, std::floor(scale)));
  }
  // smoothFailed_ stops the build from being tried on every frame once it has failed, and the
  // picture falls back to the sharp program.
  if (prescale > 0.0f && !smooth_.id) {
    std::string error;
    if (!smooth_.Build(kSmoothShader, &error)) {
      std::fprintf(stderr, "zentrova: %s; the stretched picture is not smoothed\n", error.c_str());
      smoothFailed_ = true;
    }
  }
  if (smoothFailed_) prescale = 0.0f;
  const Program& program = prescale > 0.0f ? smooth_ : sharp_;
  // The smooth shader needs linear sampling to blend the texel edges, and the sharp one needs
  // nearest sampling. The filter is changed only when the program changes.
  if (linear_ != (prescale > 0.0f)) {
    linear_ = prescale > 0.0f;
    GLint f = linear_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  }
  glUseProgram(program.id);
  glUniform2f(program.texSize, static_cast<float>(shown.Width()),
              static_cast<float>(shown.Height()));
  if (program.prescale >= 0) glUniform1f(program.prescale, prescale);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  // The full viewport is restored so that later drawing in the same frame, such as the dialogs,
  // covers the whole drawable.
  glViewport(0, 0, drawableWidth, drawableHeight);
}

std::vector<uint8_t> GlPresenter::ReadPixels(int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // An alignment of 1 keeps the rows packed at width × 3 bytes, which the flip below relies on for
  // any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // GL rows run from the bottom.
  size_t row = static_cast<size_t>(width) * 3;
  // Row y swaps with row height-1-y. With an odd height, the middle row stays where it is.
  for (int32_t y = 0; y < height / 2; ++y) {
    std::swap_ranges(rgb.begin() + y * row, rgb.begin() + (y + 1) * row,
                     rgb.begin() + (height - 1 - y) * row);
  }
  return rgb;
}

}  // namespace platform::sdl
