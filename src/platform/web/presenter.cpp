/*
 * Shows the 640x480 frame of palette slots on the page's canvas using WebGL 2. Init must succeed
 * once before Draw does anything: it creates the context, the shader program and two textures.
 * Draw uploads the frame as one 8-bit slot per texel and the screen's 256 colours as a 256x1
 * texture. It then draws one full-screen strip, where the fragment shader looks up each pixel's
 * slot in the palette.
 */
#include "platform/web/presenter.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

namespace platform::web::presenter {

namespace {

// These must match the frame size Draw checks for and the 479 used in the fragment shader.
constexpr int32_t kWidth = 640, kHeight = 480;

// The canvas's drawing buffer is the frame's size; the page scales it by an
// integer factor with pixelated CSS, so every slot maps to whole pixels.
const char* kVertex = R"(#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID & 2) - 1));
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// GL counts rows from the bottom while the frame's row 0 is at the top, so the rows are flipped.
// The bottom fragment row, y 0, reads frame row 479.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform highp usampler2D frame;
uniform sampler2D palette;
out vec4 colour;
void main() {
  ivec2 at = ivec2(int(gl_FragCoord.x), 479 - int(gl_FragCoord.y));
  uint slot = texelFetch(frame, at, 0).r;
  colour = vec4(texelFetch(palette, ivec2(int(slot), 0), 0).rgb, 1.0);
}
)";

// A value of 0 means no context, and both Init and Draw test for it.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gContext = 0;
GLuint gFrameTexture = 0, gPaletteTexture = 0;

// Returns 0 and fills error with the compile log when compilation fails.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("shader: ") + log;
    return 0;
  }
  return shader;
}

// Nearest filtering with no mipmaps keeps these single-level textures complete, which the integer
// frame texture needs. The new texture is left bound to unit, so the caller's glTexImage2D fills
// it.
GLuint MakeTexture(GLenum unit) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

bool Init(std::string* error) {
  // Calling Init again after it has succeeded does nothing.
  if (gContext) return true;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = false;
  attrs.depth = false;
  attrs.stencil = false;
  attrs.antialias = false;
  // Keeps the last frame for screenshots taken between presents.
  attrs.preserveDrawingBuffer = true;
  // The drawing buffer is sized to the frame before the context is made, leaving the scaling to
  // the page's CSS.
  emscripten_set_canvas_element_size("#canvas", kWidth, kHeight);
  gContext = emscripten_webgl_create_context("#canvas", &attrs);
  // A handle of zero or less means the context could not be created.
  if (gContext <= 0) {
    gContext = 0;
    *error = "this browser offers no WebGL 2 on the page's canvas";
    return false;
  }
  emscripten_webgl_make_context_current(gContext);

  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, error);
  // The fragment shader is compiled only if the vertex shader compiled, so error keeps the first
  // failure.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragment, error) : 0;
  if (!fs) return false;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = "shader program does not link";
    return false;
  }
  glUseProgram(program);
  // These sampler units match the units MakeTexture binds below: frame on 0 and palette on 1.
  glUniform1i(glGetUniformLocation(program, "frame"), 0);
  glUniform1i(glGetUniformLocation(program, "palette"), 1);

  // The vertex array stays empty, because the vertex shader builds the corners from gl_VertexID.
  // IDs 0 to 3 give (-1,-1), (1,-1), (-1,1) and (1,1).
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);

  // Texel rows are read tightly packed, with no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gFrameTexture = MakeTexture(GL_TEXTURE0);
  // With R8UI and RED_INTEGER, the shader reads raw slot numbers as uint. Storage is allocated
  // here with no data, and Draw fills it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, kWidth, kHeight, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE,
               nullptr);
  gPaletteTexture = MakeTexture(GL_TEXTURE1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glViewport(0, 0, kWidth, kHeight);
  // The canvas shows black until the first Draw.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void Draw(const std::vector<uint8_t>& frame, const simulated::Desktop& screen) {
  // Any frame that is not exactly 640 x 480 = 307200 bytes is skipped.
  if (!gContext || frame.size() != static_cast<size_t>(kWidth) * kHeight) return;
  uint8_t rgba[256 * 4];
  // The palette is rebuilt from the screen on every draw, with alpha always set to 255.
  for (int slot = 0; slot < 256; ++slot) {
    PaletteEntry c = screen.SlotColour(slot);
    rgba[slot * 4] = c.red;
    rgba[slot * 4 + 1] = c.green;
    rgba[slot * 4 + 2] = c.blue;
    rgba[slot * 4 + 3] = 255;
  }
  // Both textures are bound again on every draw, so state left by other GL calls does not matter.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gFrameTexture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RED_INTEGER, GL_UNSIGNED_BYTE,
                  frame.data());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gPaletteTexture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Draws four vertices as a strip, which covers the whole viewport.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The page's first-frame hook runs once, and only after a frame has been drawn.
  static bool first = true;
  if (first) {
    first = false;
    EM_ASM({ if (Module.ztFirstFrame) Module.ztFirstFrame(); });
  }
}

}  // namespace platform::web::presenter
