// SPDX-License-Identifier: GPL-2.0-or-later
// The register-combiner emulation: combiner set-ups recorded through the
// NV-style calls, run as fragment programs on llvmpipe, and compared with
// the combiner equations evaluated on the CPU.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "gfx/gl_extensions.h"
#include "gfx/register_combiners.h"
#include "support/combiner_reference.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

using namespace combiners;

// Records combiner set-ups through the NV-style calls and checks that the fragment program
// emulating them draws what the CPU reference computes. Small helpers write the recurring inputs
// and outputs, and kSetups keeps whole set-ups as functions, because it is built at program start,
// before a GL context exists. The parameterised test runs one such function inside its fixture's
// context, then gives the one recorded set-up and the entries of kInputs to both sides. The later
// tests check the reference on numbers worked by hand, the recorder's refusals and the enable
// switch.
void one(GLenum stage, GLenum portion, GLenum variable) {
  glCombinerInputNV(stage, portion, variable, GL_ZERO, GL_UNSIGNED_INVERT_NV, portion == GL_RGB ? GL_RGB : GL_ALPHA);
}

// The counterpart of one(): the zero register under the identity mapping stays 0, while the
// inverting mapping there turns it into 1 - 0 = 1.
void zero(GLenum stage, GLenum portion, GLenum variable) {
  glCombinerInputNV(stage, portion, variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, portion == GL_RGB ? GL_RGB : GL_ALPHA);
}

// Drops the separate AB and CD results and writes only AB + CD to reg, with neither product taken
// as a dot product. With mux set, the result is AB or CD, picked by spare 0 alpha, instead of
// their sum.
void sumTo(GLenum stage, GLenum portion, GLenum reg, GLenum scale = GL_NONE, GLenum bias = GL_NONE,
           GLboolean mux = GL_FALSE) {
  glCombinerOutputNV(stage, portion, GL_DISCARD_NV, GL_DISCARD_NV, reg, scale, bias, GL_FALSE, GL_FALSE, mux);
}

// Final colour = spare 0, final alpha = spare 0 alpha.
void finalSpare0() {
  // The final combiner computes A * B + (1 - A) * C + D. With A = 1 and D = 0 this leaves B alone,
  // and C has no weight.
  glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  // G alone supplies the final alpha; the colour equation does not touch it.
  glFinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
}

// Signed spare 0 made visible: stage 1 writes (spare 0 + 1) / 2.
void halfBiasSpare0InStage1() {
  // Overrides the stage count set earlier by the caller, so this has to run after that call or
  // stage 1 would be left out.
  glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
  for (GLenum portion : {GL_RGB, GL_ALPHA}) {
    // The signed mapping is what carries negative values into the sum. An unsigned one would turn
    // them into 0, as the final combiner's unsigned inputs do, and the sign would be lost before
    // it could be seen.
    glCombinerInputNV(GL_COMBINER1_NV, portion, GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV,
                      portion == GL_RGB ? GL_RGB : GL_ALPHA);
    one(GL_COMBINER1_NV, portion, GL_VARIABLE_B_NV);
    one(GL_COMBINER1_NV, portion, GL_VARIABLE_C_NV);
    one(GL_COMBINER1_NV, portion, GL_VARIABLE_D_NV);
    // A * 1 + 1 * 1, halved: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. The scale acts on the sum
    // before the result is clamped, so spare 0 = 1 gives 2 * 0.5 = 1.
    sumTo(GL_COMBINER1_NV, portion, GL_SPARE0_NV, GL_SCALE_BY_ONE_HALF_NV);
  }
}

// Stage 0: spare 0 = mapped texture 0 colour and mapped texture 1 alpha.
std::function<void()> mappingCase(GLenum mapping) {
  // Captures the mapping by value, since the function runs long after mappingCase has returned.
  return [mapping] {
    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // Colour and alpha come from different textures, so one drawing checks the mapping on four
    // unrelated numbers. With B = 1 and C = D = 0 the mapped value reaches spare 0 unchanged.
    glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, mapping, GL_RGB);
    glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, mapping, GL_ALPHA);
    for (GLenum portion : {GL_RGB, GL_ALPHA}) {
      one(portion == GL_RGB ? GL_COMBINER0_NV : GL_COMBINER0_NV, portion, GL_VARIABLE_B_NV);
      zero(GL_COMBINER0_NV, portion, GL_VARIABLE_C_NV);
      zero(GL_COMBINER0_NV, portion, GL_VARIABLE_D_NV);
      sumTo(GL_COMBINER0_NV, portion, GL_SPARE0_NV);
    }
    // Mappings such as expand normal give negative results. For example 51 / 255 = 0.2 expands to
    // -0.6, and stage 1 turns that into 0.2 again; expand negate gives 0.6 and then 0.8.
    halfBiasSpare0InStage1();
    finalSpare0();
  };
}

// One named set-up. The name becomes part of the test's name, so it must be unique and hold only
// characters that googletest accepts there.
struct SetupCase {
  const char* name;
  std::function<void()> program;
  // Passed on to the drawing side, which has to know that unit 1 holds a one-dimensional texture.
  // Entries that leave it out get false.
  bool unit1Is1D = false;
};
// googletest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// Built in order within this file, ahead of the ValuesIn below that reads it.
const SetupCase kSetups[] = {
    {"UnsignedIdentity", mappingCase(GL_UNSIGNED_IDENTITY_NV)},
    {"UnsignedInvert", mappingCase(GL_UNSIGNED_INVERT_NV)},
    {"ExpandNormal", mappingCase(GL_EXPAND_NORMAL_NV)},
    {"ExpandNegate", mappingCase(GL_EXPAND_NEGATE_NV)},
    {"HalfBiasNormal", mappingCase(GL_HALF_BIAS_NORMAL_NV)},
    {"HalfBiasNegate", mappingCase(GL_HALF_BIAS_NEGATE_NV)},
    {"SignedIdentity", mappingCase(GL_SIGNED_IDENTITY_NV)},
    {"SignedNegate", mappingCase(GL_SIGNED_NEGATE_NV)},
    {"DotProductOfExpandedColours",
     [] {
       // Expanding maps 0..1 to -1..1, so both colours act as signed vectors. The first input
       // gives about (-0.6, 0.2, 0.8) and (0.4, -0.8, 0), whose dot product is about -0.4.
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                         GL_RGB);
       // D = 1 makes the product CD equal to C, which is how the primary colour reaches a register
       // untouched.
       one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV);
       // AB is the dot product, CD the primary colour, each to its own register.
       glCombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_SPARE1_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                          GL_TRUE, GL_FALSE, GL_FALSE);
       glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
       // A blends between B and C. A negative dot product becomes 0 under this unsigned mapping,
       // so the first input shows C, the colour of texture 1.
       glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_SPARE1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       // The final alpha is 1 minus the blue of texture 0, a source separate from the blend: 230 /
       // 255 gives 25 / 255.
       glFinalCombinerInputNV(GL_VARIABLE_G_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_INVERT_NV, GL_BLUE);
     }},
    {"MuxOnTexture0Alpha",
     [] {
       // Spare 0 alpha enters stage 0 as texture 0's alpha.
       glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
       // Both portions choose by the spare 0 alpha that enters the stage. Writing spare 0 alpha in
       // the alpha portion therefore does not disturb the choice made for the colour.
       for (GLenum portion : {GL_RGB, GL_ALPHA}) {
         const GLenum component = portion == GL_RGB ? GL_RGB : GL_ALPHA;
         glCombinerInputNV(GL_COMBINER0_NV, portion, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                           component);
         one(GL_COMBINER0_NV, portion, GL_VARIABLE_B_NV);
         glCombinerInputNV(GL_COMBINER0_NV, portion, GL_VARIABLE_C_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV,
                           component);
         one(GL_COMBINER0_NV, portion, GL_VARIABLE_D_NV);
         // The inputs have texture 0 alphas of 77, 179 and 0 out of 255, so values on both sides
         // of one half are tried.
         sumTo(GL_COMBINER0_NV, portion, GL_SPARE0_NV, GL_NONE, GL_NONE, GL_TRUE);
       }
       finalSpare0();
     }},
    {"ScaleAndBias",
     [] {
       glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                         GL_RGB);
       one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV);
       // The bias comes before the scale: 2 * (AB + CD - 0.5). In the first input, red is 0.2 *
       // 0.702 + 0.4 = 0.540 and becomes 0.081.
       sumTo(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_SCALE_BY_TWO_NV, GL_BIAS_BY_NEGATIVE_ONE_HALF_NV);
       glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                         GL_ALPHA);
       glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV,
                         GL_ALPHA);
       zero(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV);
       zero(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV);
       // For the first input 0.302 * 0.8 * 4 is about 0.966, still under the clamp at 1.
       sumTo(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE0_NV, GL_SCALE_BY_FOUR_NV);
       // Stage 1 halves the colour and passes the alpha on.
       for (GLenum portion : {GL_RGB, GL_ALPHA}) {
         // Stage 0 can leave a negative colour, so it is read signed here and becomes 0 only in
         // the final combiner.
         glCombinerInputNV(GL_COMBINER1_NV, portion, GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV,
                           portion == GL_RGB ? GL_RGB : GL_ALPHA);
         one(GL_COMBINER1_NV, portion, GL_VARIABLE_B_NV);
         zero(GL_COMBINER1_NV, portion, GL_VARIABLE_C_NV);
         zero(GL_COMBINER1_NV, portion, GL_VARIABLE_D_NV);
       }
       // Halving shows whether stage 0 clamped its result. Blue of the first input is 2 * (1.053 -
       // 0.5) = 1.106, clamped to 1 and halved to 0.5; without the clamp it would be 0.553.
       sumTo(GL_COMBINER1_NV, GL_RGB, GL_SPARE0_NV, GL_SCALE_BY_ONE_HALF_NV);
       sumTo(GL_COMBINER1_NV, GL_ALPHA, GL_SPARE0_NV);
       finalSpare0();
     }},
    {"FinalCombinerWithConstantsAndEF",
     [] {
       const GLfloat c0[4] = {0.25f, 0.5f, 0.75f, 0.4f}, c1[4] = {0.1f, 0.2f, 0.0f, 1.0f};
       glCombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, c0);
       glCombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, c1);
       glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
       // Spare 0 becomes constant 0 times texture 0. Only its colour is written, since nothing in
       // the final stage reads spare 0 alpha.
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                         GL_RGB);
       glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       zero(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV);
       zero(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV);
       sumTo(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV);
       glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
       // E and F are multiplied first and the product enters as one input. Here it is texture 1
       // times the inverted primary colour, so red of the first input is 0.702 * (1 - 0.4) =
       // 0.421.
       glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       // With a black secondary colour, red of the first input is 0.302 * 0.421 + 0.698 * 0.05 +
       // 0.1, about 0.262.
       glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_E_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
       glFinalCombinerInputNV(GL_VARIABLE_F_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_INVERT_NV, GL_RGB);
       // The final alpha is the constant 0.4, that is 102 / 255, whatever the textures hold.
       glFinalCombinerInputNV(GL_VARIABLE_G_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
     }},
    {"OneDimensionalTextureOnUnit1",
     [] {
       glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
       for (GLenum portion : {GL_RGB, GL_ALPHA}) {
         const GLenum component = portion == GL_RGB ? GL_RGB : GL_ALPHA;
         // Texture 1 goes straight to the output, so any mistake in how the one-dimensional
         // texture is sampled shows directly in the result.
         glCombinerInputNV(GL_COMBINER0_NV, portion, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV,
                           component);
         one(GL_COMBINER0_NV, portion, GL_VARIABLE_B_NV);
         zero(GL_COMBINER0_NV, portion, GL_VARIABLE_C_NV);
         zero(GL_COMBINER0_NV, portion, GL_VARIABLE_D_NV);
         sumTo(GL_COMBINER0_NV, portion, GL_SPARE0_NV);
       }
       finalSpare0();
     },
     true},
};

// Inputs on the byte grid textures hold, so both sides start equal.
const CombinerInputs kInputs[] = {
    {{Rgba{51 / 255.f, 153 / 255.f, 230 / 255.f, 77 / 255.f}, Rgba{179 / 255.f, 26 / 255.f, 128 / 255.f, 204 / 255.f}},
     Rgba{102 / 255.f, 128 / 255.f, 153 / 255.f, 1.0f}},
    {{Rgba{1.0f, 0.0f, 128 / 255.f, 179 / 255.f}, Rgba{64 / 255.f, 191 / 255.f, 1.0f, 26 / 255.f}},
     Rgba{230 / 255.f, 51 / 255.f, 26 / 255.f, 128 / 255.f}},
    {{Rgba{0, 0, 0, 0}, Rgba{1, 1, 1, 1}}, Rgba{0, 1, 0, 64 / 255.f}},
};

// Members are destroyed in reverse order: the context goes first, then the folder, and the process
// state is restored last.
class RegisterCombinerEmulationTest : public ::testing::TestWithParam<SetupCase> {
 protected:
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl{8, 8};
};

TEST_P(RegisterCombinerEmulationTest, FragmentProgramMatchesTheCombinerEquations) {
  // Stops at once on any other backend, because the comparison would then say nothing about the
  // fragment programs.
  ASSERT_EQ(combinerBackend(), CombinerBackend::kFragmentProgram);
  // Recorded once for all inputs; the reference reads the same recording that the emulated drawing
  // is meant to follow.
  GetParam().program();
  for (const CombinerInputs& in : kInputs) {
    // The reference is brought to the byte grid as well, since the drawn result can only hold such
    // values.
    const Rgba expected = toBytes(evaluateCombiners(recordedCombinerSetup(), in));
    const Rgba got = emulatedCombinerOutput(in, GetParam().unit1Is1D);
    // The tolerance of one and a half byte steps lets the two sides round to neighbouring bytes
    // but not two steps apart.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], expected[i], 1.5f / 255) << "component " << i << " of input " << (&in - kInputs);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The log is searched as well, so a refused program is reported as such and not only as wrong
  // colours.
  EXPECT_EQ(readWholeFile("program.log").find("fragment program rejected"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Setups, RegisterCombinerEmulationTest, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return std::string(info.param.name); });

// The reference itself, on equations worked by hand.
TEST(CombinerReferenceTest, EvaluatesTheEquations) {
  // Works on a local set-up, so this test needs no GL context.
  CombinerSetup s;
  resetCombinerSetup(&s);
  // spare 0 rgb = expand(t0) . expand(t1); alpha = t0 alpha * (1 - t1 alpha) - 1/2
  recordCombinerInput(&s, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
  recordCombinerInput(&s, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
  // C and D are not recorded, so they keep their reset values, and the expected results need CD to
  // add nothing.
  recordCombinerOutput(&s, GL_COMBINER0_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                       GL_TRUE, GL_FALSE, GL_FALSE);
  recordCombinerInput(&s, GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                      GL_ALPHA);
  recordCombinerInput(&s, GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_INVERT_NV,
                      GL_ALPHA);
  recordCombinerOutput(&s, GL_COMBINER0_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE,
                       GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, GL_FALSE, GL_FALSE, GL_FALSE);
  // Only D is set. The alpha check below therefore also covers the reset value of G, which has to
  // pass on spare 0 alpha.
  recordFinalCombinerInput(&s, GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  CombinerInputs in;
  in.texture[0] = {1.0f, 0.5f, 0.75f, 1.0f};  // expands to (1, 0, 0.5)
  in.texture[1] = {1.0f, 1.0f, 1.0f, 0.25f};  // expands to (1, 1, 1)
  const Rgba out = evaluateCombiners(s, in);
  EXPECT_FLOAT_EQ(out[0], 1.0f);  // 1 + 0 + 0.5 = 1.5, clamped to 1
  EXPECT_FLOAT_EQ(out[3], 0.25f);  // 1 * 0.75 - 0.5
  in.texture[0] = {0.75f, 0.5f, 0.5f, 0.5f};  // (0.5, 0, 0) . (1, 1, 1) = 0.5
  // Only the red terms are non-zero here, yet green is read: a dot product is written to all three
  // colour components.
  EXPECT_FLOAT_EQ(evaluateCombiners(s, in)[1], 0.5f);
  EXPECT_FLOAT_EQ(evaluateCombiners(s, in)[3], 0.0f);  // 0.5 * 0.75 - 0.5 < 0, clamped
}

TEST(CombinerSetupTest, CallsOutsideTheStagesChangeNothing) {
  CombinerSetup s, before;
  resetCombinerSetup(&s);
  resetCombinerSetup(&before);
  // Each refused call tries something just outside the accepted range: a ninth stage, the final
  // combiner's E in a general stage, nine stages and a variable after G.
  EXPECT_FALSE(recordCombinerInput(&s, GL_COMBINER0_NV + 8, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                                   GL_UNSIGNED_IDENTITY_NV, GL_RGB));
  EXPECT_FALSE(recordCombinerInput(&s, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_E_NV, GL_TEXTURE0_ARB,
                                   GL_UNSIGNED_IDENTITY_NV, GL_RGB));
  EXPECT_FALSE(recordCombinerParameteri(&s, GL_NUM_GENERAL_COMBINERS_NV, 9));
  EXPECT_FALSE(recordFinalCombinerInput(&s, GL_VARIABLE_G_NV + 1, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB));
  // A byte comparison also covers padding, so resetCombinerSetup has to leave the same bytes
  // throughout both structs.
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST(CombinerSwitchTest, EnableBindsAProgramAndDisableDropsIt) {
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl(8, 8);
  // Gives the set-up one general stage before enable() is asked to bind a program for it.
  glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
  enable();
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  disable();
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
