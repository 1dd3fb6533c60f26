#include "platform/sdl/gl_presenter.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace platform::sdl {

namespace {

const char* kVertexShader = R"(#version 330 core
uniform vec4 uSource;  // left, top, right, bottom in screen pixels
out vec2 vScreen;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vScreen = mix(uSource.xy, uSource.zw, corner);
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uScreen;   // one byte per pixel: the hardware slot
uniform sampler2D uPalette;  // 256 x 1 colours
uniform ivec2 uSize;
in vec2 vScreen;
out vec4 colour;
void main() {
  ivec2 p = ivec2(floor(vScreen));
  if (p.x < 0 || p.y < 0 || p.x >= uSize.x || p.y >= uSize.y) {
    colour = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  int slot = int(texelFetch(uScreen, p, 0).r * 255.0 + 0.5);
  colour = texelFetch(uPalette, ivec2(slot, 0), 0);
}
)";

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

GLuint NewTexture() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

bool GlPresenter::Init(std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    *error = std::string("shader link: ") + log;
    Shutdown();
    return false;
  }
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uScreen"), 0);
  glUniform1i(glGetUniformLocation(program_, "uPalette"), 1);
  sourceLoc_ = glGetUniformLocation(program_, "uSource");
  sizeLoc_ = glGetUniformLocation(program_, "uSize");
  glGenVertexArrays(1, &vao_);  // the core profile draws nothing without one
  screenTex_ = NewTexture();
  paletteTex_ = NewTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  texWidth_ = texHeight_ = 0;
  paletteVersion_ = ~uint64_t{0};
  lastSource_ = {};
  return true;
}

void GlPresenter::Shutdown() {
  if (screenTex_) glDeleteTextures(1, &screenTex_);
  if (paletteTex_) glDeleteTextures(1, &paletteTex_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  screenTex_ = paletteTex_ = vao_ = program_ = 0;
}

void GlPresenter::Upload(ScreenState& screen, const Rect& source) {
  Rect whole{0, 0, screen.width, screen.height};
  Rect region;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, screenTex_);
  if (texWidth_ != screen.width || texHeight_ != screen.height) {
    texWidth_ = screen.width;
    texHeight_ = screen.height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texWidth_, texHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    region = Intersect(source, whole);
  } else if (source != lastSource_) {
    // Parts that were off view may have changed unseen.
    region = Intersect(source, whole);
  } else {
    region = Intersect(Intersect(screen.dirty, source), whole);
  }
  lastSource_ = source;
  screen.dirty = {};
  if (!IsEmpty(region)) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, screen.width);
    const uint8_t* first = screen.pixels.data() +
                           static_cast<size_t>(region.top) * static_cast<size_t>(screen.width) +
                           static_cast<size_t>(region.left);
    glTexSubImage2D(GL_TEXTURE_2D, 0, region.left, region.top, region.Width(), region.Height(),
                    GL_RED, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, paletteTex_);
  if (screen.paletteVersion != paletteVersion_) {
    paletteVersion_ = screen.paletteVersion;
    uint8_t rgba[256 * 4];
    BuildSlotColours(screen.palette ? screen.palette->Entries() : nullptr, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
}

void GlPresenter::Draw(ScreenState& screen, const Rect& source, const Viewport& viewport,
                       int32_t drawableWidth, int32_t drawableHeight) {
  glViewport(0, 0, drawableWidth, drawableHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (screen.width <= 0 || screen.height <= 0 || IsEmpty(source)) return;
  Upload(screen, source);
  // GL's viewport origin is the bottom-left corner.
  glViewport(viewport.x, drawableHeight - viewport.y - viewport.height, viewport.width,
             viewport.height);
  glUseProgram(program_);
  glUniform4f(sourceLoc_, static_cast<float>(source.left), static_cast<float>(source.top),
              static_cast<float>(source.right), static_cast<float>(source.bottom));
  glUniform2i(sizeLoc_, screen.width, screen.height);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, drawableWidth, drawableHeight);
}

std::vector<uint8_t> GlPresenter::ReadPixels(int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // GL rows run from the bottom.
  size_t row = static_cast<size_t>(width) * 3;
  for (int32_t y = 0; y < height / 2; ++y) {
    std::swap_ranges(rgb.begin() + y * row, rgb.begin() + (y + 1) * row,
                     rgb.begin() + (height - 1 - y) * row);
  }
  return rgb;
}

}  // namespace platform::sdl
