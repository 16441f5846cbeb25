// SPDX-License-Identifier: GPL-2.0-or-later
// Where a frame's time goes, draw by draw. Preloaded into the program
// (LD_PRELOAD), it wraps the GL calls that draw or move pixels, finishes the
// GL before and after each one and charges the call with the CPU time its
// thread spent in between. Run with LP_NUM_THREADS=0 so that llvmpipe
// rasterizes in the calling thread: the figure is then the call's whole
// cost, rasterization and shading included, without the overlap two
// rasterizer threads would give. An occlusion query counts the fragments
// each draw left in the frame.
//
// At exit it prints one row per kind of draw (what it is, how many
// indices or pixels, the bound texture, blending, depth function, fog,
// fragment program), with the calls per frame, the fragments that passed
// and the milliseconds per frame, most expensive first; then the total.
//
//   DRAW_COSTS_OUT    where the table goes (standard error when unset)
//   DRAW_COSTS_SKIP   frames left out at the start (shader compiles), 5
//
// scripts/draw-costs.sh builds the command line for a stretch of a show.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

struct SDL_Window;

namespace {

struct Row {
  long calls = 0;
  double fragments = 0;
  double microseconds = 0;
};

struct Profile {
  std::map<std::string, Row> rows;
  long frames = 0;
  long skip = 5;
  GLuint query = 0;
  bool inside = false;  // a wrapped call is running: GL calls it makes itself are not counted twice
  ~Profile();
};

Profile g_profile;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

double threadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void finish() {
  static auto glFinishReal = real<void (*)()>("glFinish");
  glFinishReal();
}

const char* depthName(GLint f) {
  switch (f) {
    case GL_LESS: return "less";
    case GL_LEQUAL: return "lequal";
    case GL_EQUAL: return "equal";
    case GL_ALWAYS: return "always";
    case GL_GREATER: return "greater";
    default: return "other";
  }
}

// What the draw is, in words that stay the same from frame to frame.
std::string label(const char* kind, long size) {
  GLint texture = 0, depthFunc = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  char text[160];
  std::snprintf(text, sizeof text, "%-8s %7ld tex %3d %s depth %-6s%s%s", kind, size, texture,
                glIsEnabled(GL_BLEND) ? "blend   " : "opaque  ",
                glIsEnabled(GL_DEPTH_TEST) ? depthName(depthFunc) : "off", glIsEnabled(GL_FOG) ? " fog" : "",
                glIsEnabled(GL_FRAGMENT_PROGRAM_ARB) ? " program" : "");
  return text;
}

// One wrapped call: the GL drained before, the call, drained after.
class Measured {
 public:
  Measured() : counting_(!g_profile.inside && g_profile.frames >= g_profile.skip) {
    g_profile.inside = true;
    if (!counting_) return;
    finish();
    if (g_profile.query == 0) glGenQueries(1, &g_profile.query);
    glBeginQuery(GL_SAMPLES_PASSED, g_profile.query);
    start_ = threadMicroseconds();
  }
  void end(const char* kind, long size) {
    g_profile.inside = false;
    if (!counting_) return;
    glEndQuery(GL_SAMPLES_PASSED);
    finish();
    const double spent = threadMicroseconds() - start_;
    GLuint passed = 0;
    glGetQueryObjectuiv(g_profile.query, GL_QUERY_RESULT, &passed);
    Row& row = g_profile.rows[label(kind, size)];
    row.calls += 1;
    row.fragments += passed;
    row.microseconds += spent;
  }

 private:
  bool counting_;
  double start_ = 0;
};

Profile::~Profile() {
  const long counted = frames - skip;
  if (counted <= 0) return;
  const char* path = std::getenv("DRAW_COSTS_OUT");
  FILE* out = path != nullptr ? std::fopen(path, "w") : stderr;
  if (out == nullptr) return;
  std::vector<std::pair<std::string, Row>> sorted(rows.begin(), rows.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second.microseconds > b.second.microseconds; });
  double total = 0;
  std::fprintf(out, "%ld frames; per frame:\n%-62s %7s %11s %9s\n", counted, "draw", "calls", "fragments", "ms");
  for (const auto& [name, row] : sorted) {
    total += row.microseconds;
    std::fprintf(out, "%-62s %7.2f %11.0f %9.3f\n", name.c_str(), static_cast<double>(row.calls) / counted,
                 row.fragments / counted, row.microseconds / counted / 1e3);
  }
  std::fprintf(out, "%-62s %7s %11s %9.3f\n", "all measured calls", "", "", total / counted / 1e3);
  if (out != stderr) std::fclose(out);
}

}  // namespace

extern "C" {

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static auto call = real<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  Measured m;
  call(mode, count, type, indices);
  m.end("elements", count);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static auto call = real<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  Measured m;
  call(mode, first, count);
  m.end("arrays", count);
}

// Immediate mode: the span from glBegin to glEnd is one draw.
namespace {
Measured* g_open = nullptr;
}

void glBegin(GLenum mode) {
  static auto call = real<void (*)(GLenum)>("glBegin");
  // The query and the finish must come before glBegin: neither is allowed inside it.
  g_open = new Measured();
  call(mode);
}

void glEnd() {
  static auto call = real<void (*)()>("glEnd");
  call();
  if (g_open == nullptr) return;
  g_open->end("begin", 0);
  delete g_open;
  g_open = nullptr;
}

void glClear(GLbitfield mask) {
  static auto call = real<void (*)(GLbitfield)>("glClear");
  Measured m;
  call(mask);
  m.end("clear", static_cast<long>(mask));
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
  static auto call = real<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
  Measured m;
  call(x, y, width, height, format, type, pixels);
  m.end("read", static_cast<long>(width) * height);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels) {
  static auto call = real<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
      "glTexSubImage2D");
  Measured m;
  call(target, level, x, y, width, height, format, type, pixels);
  m.end("upload", static_cast<long>(width) * height);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static auto call = real<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
  if (g_profile.frames == 0) {
    const char* skip = std::getenv("DRAW_COSTS_SKIP");
    if (skip != nullptr) g_profile.skip = std::strtol(skip, nullptr, 10);
  }
  g_profile.frames += 1;
  call(window);
}

}  // extern "C"
