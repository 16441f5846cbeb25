// SPDX-License-Identifier: GPL-2.0-or-later
// The generated programs on a real OpenGL ES 3 context (Mesa's llvmpipe
// through SDL's offscreen driver): every state variant compiles and links,
// and a state drawn again finds its program instead of compiling one.
// The library's internal record, seen as its own sources see it.
#define VX_GLCOMPAT_INSIDE
#include <gtest/gtest.h>

#include "glcompat/es3_context.h"
#include "glcompat/es3_state.h"
#include "glcompat/state_variants.h"
#include "support/gl_test_context.h"

namespace glcompat {
namespace {

class Es3ProgramsTest : public ::testing::Test {
 protected:
  Es3ProgramsTest() { g_run.glEs3 = true; }
  ~Es3ProgramsTest() override { g_run.glEs3 = false; }
};

TEST_F(Es3ProgramsTest, EveryVariantCompilesAndIsFoundAgain) {
  GlTestContext context;
  ASSERT_TRUE(onEs3());
  Es3Context& c = *es3Context();
  const UnitTextures bases[kTextureUnits] = {{TextureBase::kRgba, TextureBase::kRgb},
                                             {TextureBase::kLuminance, TextureBase::kIntensity},
                                             {TextureBase::kIntensity, TextureBase::kLuminanceAlpha},
                                             {TextureBase::kAlpha, TextureBase::kRgba}};
  const int before = programsCompiled();
  int made = 0;
  for (const StateVariant& variant : stateVariants()) {
    FixedState state;
    variant.base(state);
    variant.apply(state);
    const ProgramKey key = makeProgramKey(state, bases);
    const int compiledBefore = programsCompiled();
    EXPECT_NE(c.programs.find(c.gl, key), nullptr) << variant.name;
    made += programsCompiled() - compiledBefore;
  }
  EXPECT_EQ(programsCompiled() - before, made);
  const int afterFirstPass = programsCompiled();
  for (const StateVariant& variant : stateVariants()) {
    FixedState state;
    variant.base(state);
    variant.apply(state);
    EXPECT_NE(c.programs.find(c.gl, makeProgramKey(state, bases)), nullptr) << variant.name;
  }
  EXPECT_EQ(programsCompiled(), afterFirstPass);
}

}  // namespace
}  // namespace glcompat
