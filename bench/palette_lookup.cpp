// Where the 8-bit frame's palette lookup is cheapest on this machine's GL
// (run under Xvfb: `xvfb-run -a -s '-screen 0 1920x1080x24' build/bench/bench_palette_lookup`;
// without a display every case is skipped). Each case shows one changed
// 640 x 480 frame at scale 1 and 2 and waits for the GL to finish:
//   Shader: the bytes go up as a one-channel texture and a fragment shader
//           maps them through a 256-entry palette texture;
//   Cpu:    the bytes are mapped to RGBA on the CPU and go up as an RGBA
//           texture that a plain shader samples.
// The baseline clears the same window. The figures are process CPU time, so
// the GL driver's own threads count.
#include <SDL.h>
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ratio_report.h"

namespace {

const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vUv = corner;
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)";
const char* kIndexed = R"(#version 330 core
uniform sampler2D uScreen;
uniform sampler2D uPalette;
in vec2 vUv;
out vec4 colour;
void main() {
  ivec2 p = ivec2(vUv * vec2(640.0, 480.0));
  int slot = int(texelFetch(uScreen, p, 0).r * 255.0 + 0.5);
  colour = texelFetch(uPalette, ivec2(slot, 0), 0);
}
)";
const char* kDirect = R"(#version 330 core
uniform sampler2D uScreen;
in vec2 vUv;
out vec4 colour;
void main() { colour = texture(uScreen, vUv); }
)";

GLuint Program(const char* fragment) {
  auto compile = [](GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(p, compile(GL_FRAGMENT_SHADER, fragment));
  glLinkProgram(p);
  return p;
}

GLuint Texture(GLenum internal, GLenum format, int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
  return t;
}

struct Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint vao = 0;
  bool Start() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("lookup", 0, 0, 1280, 960, SDL_WINDOW_OPENGL);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    return true;
  }
  ~Gl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// A frame that changes every time, as one of play does.
void NextFrame(std::vector<uint8_t>& frame, int n) {
  for (size_t i = 0; i < frame.size(); i += 61) frame[i] = static_cast<uint8_t>(10 + (i + n) % 200);
}

void Lookup(benchmark::State& state, bool shader) {
  Gl gl;
  if (!gl.Start()) {
    state.SkipWithError("no display");
    return;
  }
  const int scale = static_cast<int>(state.range(0));
  std::vector<uint8_t> frame(640 * 480, 10);
  std::vector<uint32_t> rgba(640 * 480);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i * 0x010203u);
  GLuint program = Program(shader ? kIndexed : kDirect);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uScreen"), 0);
  glUniform1i(glGetUniformLocation(program, "uPalette"), 1);
  glActiveTexture(GL_TEXTURE1);
  GLuint palette = Texture(GL_RGBA8, GL_RGBA, 256, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, colours);
  glActiveTexture(GL_TEXTURE0);
  GLuint screen = shader ? Texture(GL_R8, GL_RED, 640, 480) : Texture(GL_RGBA8, GL_BGRA, 640, 480);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glViewport(0, 0, 640 * scale, 480 * scale);
  int n = 0;
  for (auto _ : state) {
    NextFrame(frame, ++n);
    if (shader) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RED, GL_UNSIGNED_BYTE, frame.data());
    } else {
      for (size_t i = 0; i < frame.size(); ++i) rgba[i] = colours[frame[i]];
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      rgba.data());
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
  }
  glDeleteTextures(1, &screen);
  glDeleteTextures(1, &palette);
  glDeleteProgram(program);
}

// The CPU lookup again, shown by a framebuffer blit instead of a draw.
void BM_LookupCpuBlit(benchmark::State& state) {
  Gl gl;
  if (!gl.Start()) {
    state.SkipWithError("no display");
    return;
  }
  const int scale = static_cast<int>(state.range(0));
  std::vector<uint8_t> frame(640 * 480, 10);
  std::vector<uint32_t> bgra(640 * 480);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i * 0x010203u);
  GLuint screen = Texture(GL_RGBA8, GL_BGRA, 640, 480);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screen, 0);
  int n = 0;
  for (auto _ : state) {
    NextFrame(frame, ++n);
    for (size_t i = 0; i < frame.size(); ++i) bgra[i] = colours[frame[i]];
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    bgra.data());
    glBlitFramebuffer(0, 480, 640, 0, 0, 0, 640 * scale, 480 * scale, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glFinish();
  }
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &screen);
}
BENCHMARK(BM_LookupCpuBlit)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_LookupShader(benchmark::State& state) { Lookup(state, true); }
void BM_LookupCpu(benchmark::State& state) { Lookup(state, false); }
BENCHMARK(BM_LookupShader)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupCpu)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_ClearBaseline(benchmark::State& state) {
  Gl gl;
  if (!gl.Start()) {
    state.SkipWithError("no display");
    return;
  }
  glClearColor(0, 0, 0, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
  }
}
BENCHMARK(BM_ClearBaseline)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter("BM_ClearBaseline");
  return bench::RunWithRatios(&argc, argv, &reporter);
}
