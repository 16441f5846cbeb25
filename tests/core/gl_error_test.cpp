// SPDX-License-Identifier: GPL-2.0-or-later
#include <GL/gl.h>

#include <string>

#include "core/gl_error.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Provokes real OpenGL errors on an offscreen context and checks what glError() returns and logs
// for them. The fixture makes the context before a test body runs, so GL calls belong in the
// bodies or in functions called from them. The parameterised cases share one test, which provokes
// an error, reads it once and then finds none left.
class GlErrorTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  GlTestContext gl;
  std::string log() const { return readWholeFile("program.log"); }
};

TEST_F(GlErrorTest, NoPendingErrorLogsNothing) {
  // Sizes are compared because earlier steps may already have written to the log.
  const size_t before = log().size();
  EXPECT_EQ(glError(1, "clean.cpp"), 0);
  EXPECT_EQ(log().size(), before);
}

struct ProvokedError {
  const char* name;
  int code;
  // Kept as a function and called inside the test, since no context exists yet when the parameter
  // list is built.
  void (*provoke)();
};

class GlErrorNameTest : public GlErrorTest, public ::testing::WithParamInterface<ProvokedError> {};

TEST_P(GlErrorNameTest, LogsCodeAndNameWithThePlace) {
  const ProvokedError e = GetParam();
  e.provoke();
  EXPECT_NE(glError(55, "src/x.cpp"), 0);
  // The code is logged in decimal: 0x500 appears as 1280.
  const std::string expected = "\n glError: -- 55 src/x.cpp -->  " + std::to_string(e.code) + " -->" + e.name;
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  EXPECT_EQ(glError(56, "src/x.cpp"), 0);  // one error read per call, and that was the only one
}

INSTANTIATE_TEST_SUITE_P(
    RealErrors, GlErrorNameTest,
    ::testing::Values(ProvokedError{"GL_INVALID_ENUM", 0x500, [] { glEnable(0x1234); }},
                      ProvokedError{"GL_INVALID_VALUE", 0x501, [] { glLineWidth(-1.0f); }},
                      ProvokedError{"GL_INVALID_OPERATION", 0x502, [] { glEnd(); }},
                      ProvokedError{"GL_STACK_UNDERFLOW", 0x504,
                                    [] {
                                      glMatrixMode(GL_MODELVIEW);
                                      // The stack starts with a single matrix, which may not be
                                      // popped.
                                      glPopMatrix();
                                    }},
                      ProvokedError{"GL_STACK_OVERFLOW", 0x503, [] {
                                      glMatrixMode(GL_PROJECTION);
                                      GLint depth = 0;
                                      glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &depth);
                                      // The limit counts the matrix already there. With a limit of
                                      // 32, 31 pushes fill the stack and the 32nd overflows.
                                      for (int i = 0; i < depth; ++i) glPushMatrix();
                                      // the last push overflowed; undo the ones that took
                                      while (glGetError() != GL_NO_ERROR) {
                                      }
                                      // The stack is full and the error flags have been read, so
                                      // this push leaves exactly one overflow for glError() to
                                      // find.
                                      glPushMatrix();
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
