// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/gldriver.h"

#include <GL/gl.h>

#include <string>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/gl_extensions.h"
#include "gfx/register_combiners.h"
#include "platform/platform.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

TEST(ExtensionListedTest, MatchesWholeWordsOnly) {
  // The combine4 name stands before the plain combine name on purpose: the first substring hit for
  // the shorter name lies inside the longer word, so the search has to go on past it.
  const char* list = "GL_ARB_multitexture GL_EXT_texture_env_combine4 GL_EXT_texture_env_combine GL_S3_s3tc";
  struct Case {
    const char* name;
    bool listed;
  };
  const Case cases[] = {
      {"GL_ARB_multitexture", true},          // first word
      {"GL_S3_s3tc", true},                   // last word
      {"GL_EXT_texture_env_combine", true},   // found after a longer name that starts the same
      {"GL_EXT_texture_env", false},          // only a prefix of listed names
      {"ARB_multitexture", false},            // only a suffix
      {"GL_ARB_multitexture GL_S3_s3tc", false},  // a blank is never part of a name
      {"", false},
      {"GL_NV_register_combiners", false},
  };
  for (const Case& c : cases) EXPECT_EQ(extensionListed(list, c.name), c.listed) << c.name;
  // An empty list holds no name, and a list of one word must match with no blank on either side.
  EXPECT_FALSE(extensionListed("", "GL_S3_s3tc"));
  EXPECT_TRUE(extensionListed("GL_S3_s3tc", "GL_S3_s3tc"));
}

TEST(PixelFormatRequestTest, DepthFollowsTheFlagAndTheRestIsFixed) {
  struct Case {
    int flags;
    bool doubleBuffer;
    int depth;
  };
  // Bit 0x20 decides between 24 and 16 depth bits and bit 0x08 decides double buffering. 0x28 has
  // both, and the other two cases have one each.
  for (const Case& c : {Case{0x28, true, 24}, Case{0x08, true, 16}, Case{0x20, false, 24}}) {
    const platform::PixelFormatRequest r = pixelFormatRequest(c.flags);
    EXPECT_EQ(r.doubleBuffer, c.doubleBuffer) << c.flags;
    EXPECT_EQ(r.depthBits, c.depth) << c.flags;
    EXPECT_EQ(r.stencilBits, 8);
    EXPECT_EQ(r.colorBits, 32);
    // Checks the sum only, so the split between the four channels is left free.
    EXPECT_EQ(r.redBits + r.greenBits + r.blueBits + r.alphaBits, 32);
  }
}

class GlDriverTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;
  ScratchDir dir;
  // Reads the log afresh on each call through a relative path, so it depends on the current
  // folder.
  std::string log() const { return readWholeFile("program.log"); }
};

TEST_F(GlDriverTest, CreationProbesTheImplementation) {
  // Width and height differ so that swapping them would show.
  GlTestContext gl(96, 64);
  GlDriver* d = gl.driver();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->width, 96);
  EXPECT_EQ(d->height, 64);
  EXPECT_EQ(d->hasEnvCombine, 1);
  // No native combiners on this driver: they run on its fragment programs.
  EXPECT_EQ(d->hasRegisterCombiners, 1);
  EXPECT_EQ(combinerBackend(), CombinerBackend::kFragmentProgram);
  // The flag above is 1 although the native entry point is null, so hasRegisterCombiners alone
  // does not mean the NV functions can be called.
  EXPECT_EQ(glext::glCombinerInputNV, nullptr);
  EXPECT_GE(d->maxLights, 8);
  // No texture can be -1 wide or high, so the remembered size matches nothing at the start.
  EXPECT_EQ(d->lastTextureWidth, -1);
  EXPECT_EQ(d->lastTextureHeight, -1);
  EXPECT_EQ(d->textureCache, nullptr);
  EXPECT_NE(glext::glActiveTextureARB, nullptr);
  EXPECT_NE(glext::glLockArraysEXT, nullptr);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 96);
  EXPECT_EQ(viewport[3], 64);
  GLint attribDepth = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
  // A new context starts with an empty attribute stack, so a depth of 1 means creation leaves one
  // saved set of attributes pushed.
  EXPECT_EQ(attribDepth, 1);
  const std::string text = log();
  // Drawing to a window with OpenGL; the offscreen surface may be single-buffered.
  EXPECT_TRUE(text.find("dwFlags      = 25 ") != std::string::npos || text.find("dwFlags      = 24 ") != std::string::npos);
  EXPECT_NE(text.find("\n HARDWARE EXTENSIONS : \n\n"), std::string::npos);
}

// The setting before creation, the extension names to hide, and the setting expected afterwards.
struct S3tcCase {
  int setting;
  const char* hidden;
  int after;
};

class S3tcTest : public GlDriverTest, public ::testing::WithParamInterface<S3tcCase> {};

TEST_P(S3tcTest, StaysOnOnlyWithBothExtensions) {
  g_settings.useS3TC = GetParam().setting;
  // Has to come before the context, because the extensions are examined while the driver is being
  // created.
  hideGlExtensions(GetParam().hidden);
  GlTestContext gl;
  EXPECT_EQ(g_settings.useS3TC, GetParam().after);
  // The log line must appear exactly when the setting ends up on, so its absence is checked in the
  // other cases.
  EXPECT_EQ(log().find("\n HW: S3TC extension is OK !") != std::string::npos, GetParam().after == 1);
}

// Hiding either extension turns the setting off. The last case shows that having both does not
// turn it on when the user left it off.
INSTANTIATE_TEST_SUITE_P(Cases, S3tcTest,
                         ::testing::Values(S3tcCase{1, "", 1}, S3tcCase{1, "GL_S3_s3tc", 0},
                                           S3tcCase{1, "GL_ARB_texture_compression", 0}, S3tcCase{0, "", 0}));

// Combiners are optional: a driver with neither kind still makes a driver.
TEST_F(GlDriverTest, WithoutFragmentProgramsThereAreNoCombiners) {
  // The combiners run on fragment programs when the native ones are absent, so hiding this
  // extension removes the fallback too.
  hideGlExtensions("GL_ARB_fragment_program");
  GlTestContext gl;
  EXPECT_EQ(gl.driver()->hasRegisterCombiners, 0);
  EXPECT_EQ(combinerBackend(), CombinerBackend::kNone);
  EXPECT_EQ(glext::glBindProgramARB, nullptr);
}

struct MissingCase {
  const char* hidden;
  const char* message;
};

class MissingExtensionTest : public GlDriverTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingExtensionTest, IsFatalWithItsMessage) {
  // With the trap in place a fatal error arrives as a FatalExit exception, so the test can read
  // its message and status instead of ending.
  FatalTrap trap;
  hideGlExtensions(GetParam().hidden);
  try {
    GlTestContext gl;
    FAIL() << "creation should have failed";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, GetParam().message);
    EXPECT_EQ(e.status, 1);
  }
  // The message must also reach the log, and the log is read after the failed creation has
  // unwound.
  EXPECT_NE(log().find(std::string(" : ") + GetParam().message + " "), std::string::npos);
}

// Several names can be hidden at once, separated by blanks. With two requirements absent, the
// expected message shows that secondary colour is checked before multitexture.
INSTANTIATE_TEST_SUITE_P(
    Required, MissingExtensionTest,
    ::testing::Values(MissingCase{"GL_EXT_secondary_color", "I need EXT_secondary_color support !"},
                      MissingCase{"GL_ARB_multitexture", "I need Multitexture support !"},
                      MissingCase{"GL_EXT_texture_env_combine", "I need GL_EXT_texture_env_combine support !"},
                      // the first requirement checked wins
                      MissingCase{"GL_ARB_multitexture GL_EXT_secondary_color",
                                  "I need EXT_secondary_color support !"}));

TEST_F(GlDriverTest, OptionalCompiledArraysMayBeAbsent) {
  hideGlExtensions("GL_EXT_compiled_vertex_array");
  GlTestContext gl;
  // Absence shows as null pointers, so callers have to test them before locking or unlocking
  // arrays.
  EXPECT_EQ(glext::glLockArraysEXT, nullptr);
  EXPECT_EQ(glext::glUnlockArraysEXT, nullptr);
}

// Prints to stderr because that is the stream a death test matches against.
void hookSaysSo() { fprintf(stderr, "exit hook ran\n"); }

TEST(GlDriverDeathTest, MissingRequirementEndsTheRunAfterTheExitHook) {
  // The threadsafe style starts the test program anew for the child instead of only forking, which
  // matters if a library has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  // No trap is set, so the exit is real. The pattern wants the error text first and the hook's
  // line after it, and the hook and hidden extension exist only in the child process.
  EXPECT_EXIT(
      {
        registerExitHook(hookSaysSo);
        hideGlExtensions("GL_EXT_texture_env_combine");
        GlTestContext gl;
      },
      ::testing::ExitedWithCode(1), "ERROR: I need GL_EXT_texture_env_combine support !\nexit hook ran");
}

TEST_F(GlDriverTest, ShutdownThroughTheHookLeavesNothingBehind) {
  const int before = memoryWasted();
  {
    // The inner block makes the context's destructor run before memory is compared below, and
    // after the driver has already been destroyed by hand.
    GlTestContext gl;
    EXPECT_NE(g_driver, nullptr);
    destroyGlDriver();  // as the exit hook does
    EXPECT_EQ(g_driver, nullptr);
    destroyGlDriver();  // a second run of the hook does nothing
  }
  EXPECT_EQ(memoryWasted(), before);
}

}  // namespace
