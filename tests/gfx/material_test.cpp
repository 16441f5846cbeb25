// SPDX-License-Identifier: GPL-2.0-or-later
// Materials on a real context: loading, frame animation, the GL state of
// apply, and the batching key.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/alloc_tracker.h"
#include "gfx/gl_extensions.h"
#include "gfx/material.h"
#include "support/gl_queries.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Every test starts from the same small pictures, written under relative names, and has a real GL
// context, so the values checked are read back from GL as well as from the material's own fields.
class MaterialTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  void SetUp() override {
    writeSolidBmp24("base.bmp", 8, 8, 0xFF0000);
    writeSolidBmp24("env.bmp", 4, 4, 0x0000FF);
    // Each frame halves the side of the one before: 16, 8, 4 and 2 pixels. A texture width of 16
    // can therefore only come from f0.bmp.
    for (int i = 0; i < 4; ++i) writeSolidBmp24("f" + std::to_string(i) + ".bmp", 16 >> i, 16 >> i, 0x10 * i);
    writeWholeFile("frames.ani", "{ \"MatFrames\" \"<4>\" \"Frame0\" \"<f0.bmp>\" \"Frame1\" \"<f1.bmp>\" "
                                 "\"Frame2\" \"<f2.bmp>\" \"Frame3\" \"<f3.bmp>\" }");
  }
  // Returns a material that is not loaded yet, so a test can still change its fields before
  // load(). The name "T" is the one in brackets in the fatal messages expected below.
  Material textured(const char* base = "base.bmp") {
    Material m;
    std::strcpy(m.MatName, "T");
    std::strcpy(m.BaseName, base);
    m.Textured = 1;
    m.Alpha = 1.0f;
    return m;
  }
  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(MaterialTest, LoadDerivesOpacityAndReferencesTextures) {
  struct Case {
    unsigned source, dest;
    float alpha;
    int alphaCalc;
    int opaque, stencil;
  };
  // Each later row departs from the first: the cut-out stays opaque and also sets stencil, while
  // colour blending, an alpha of 0.9 or an additive blend pair each make the material not opaque.
  const Case cases[] = {
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1.0f, TEX_SOLID, 1, 0},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1.0f, TEX_STENCIL, 1, 1},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1.0f, TEX_CLRBLEND1, 0, 0},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.9f, TEX_SOLID, 0, 0},
      {GL_ONE, GL_ONE, 1.0f, TEX_SOLID, 0, 0},
  };
  for (const Case& c : cases) {
    Material m = textured();
    m.SourceAlpha = c.source;
    m.DestAlpha = c.dest;
    m.Alpha = c.alpha;
    m.AlphaCalc = c.alphaCalc;
    m.load();
    EXPECT_EQ(m.opaque, c.opaque);
    EXPECT_EQ(m.stencil, c.stencil);
    EXPECT_NE(m.BaseBind, 0u);
    EXPECT_EQ(m.textureWidth, 8);
    m.unload();
  }
  // An empty cache after five rounds shows that each unload() gave back the texture reference its
  // load() took.
  EXPECT_EQ(gl.driver()->textureCache, nullptr);
}

TEST_F(MaterialTest, EnvironmentNameDefaultsToTheBaseAndAlwaysRepeats) {
  Material m = textured();
  m.EnvMapped = 1;
  // Turns repeating off for the base only. The environment texture repeats regardless, so the two
  // cannot share one cache entry although they come from the same file.
  m.Repeat = 0;
  m.load();
  EXPECT_STREQ(m.EnviName, "base.bmp");
  EXPECT_NE(m.EnviBind, m.BaseBind);  // same file, but repeating: its own texture
  m.unload();
  EXPECT_EQ(gl.driver()->textureCache, nullptr);
}

TEST_F(MaterialTest, LoadFailuresAreFatalWithTheirMessage) {
  struct Case {
    const char* base;
    const char* envi;
    const char* message;
  };
  const Case cases[] = {
      {"no.bmp", "", "Texture (no.bmp)(T) preload error ![base]\nno.bmp: cannot be opened: No such file or directory"},
      {"base.bmp", "none.bmp",
       "Texture (none.bmp)(T) preload error ![env]\nnone.bmp: cannot be opened: No such file or directory"},
      {"a.b", "", "Internal error !"},
      {"missing.ani", "", "Internal error !\nmissing.ani: the frame list cannot be opened"},
  };
  FatalTrap trap;
  for (const Case& c : cases) {
    Material m = textured(c.base);
    // An empty envi leaves environment mapping off, so the failure has to come from the base name.
    if (c.envi[0] != '\0') {
      m.EnvMapped = 1;
      std::strcpy(m.EnviName, c.envi);
    }
    try {
      m.load();
      // Records the failure and goes on to the next case, where FAIL() would leave the test.
      ADD_FAILURE() << c.message;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
  // The list and its first frame are fine and only the second picture is absent. The message must
  // then name the frame's file, not the list, and carry the tag [base/envi] instead of [base].
  writeWholeFile("broken.ani", "{ \"MatFrames\" \"<2>\" \"Frame0\" \"<f0.bmp>\" \"Frame1\" \"<gone.bmp>\" }");
  Material m = textured("broken.ani");
  try {
    m.load();
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message,
              "Texture (gone.bmp)(T) preload error ![base/envi]\ngone.bmp: cannot be opened: No such file or directory");
  }
}

TEST_F(MaterialTest, FrameListsAnimateLinearlyAndSwingWithASine) {
  const int baseline = memoryWasted();
  // The file on disk is frames.ani, so this name also needs a lookup that ignores case.
  Material m = textured("FRAMES.ANI");
  m.AnimType = TEX_ANIM_LINEAR;
  m.FrameFactor = 0.5f;
  m.load();
  ASSERT_EQ(m.baseAnimated, 1);
  ASSERT_EQ(m.baseFrameCount, 4);
  EXPECT_EQ(m.textureWidth, 16);  // the first frame's size
  for (float t : {0.0f, 0.4f, 0.6f, 1.0f, 1.9f, 2.0f, 7.3f, 100.0f}) {
    m.update(t);
    // One cycle of four frames lasts 2 time units at factor 0.5. At t = 1.9 the product is 3.8,
    // frame 3; at 2.0 it is 4, which wraps to frame 0; at 7.3 it is 14.6, and 14 % 4 gives frame
    // 2.
    const int expected = static_cast<int>(std::floor(0.5f * t * 4)) % 4;
    EXPECT_EQ(m.BaseBind, m.baseFrames[expected]) << t;
  }
  m.AnimType = TEX_ANIM_SINE;
  m.FrameFactor = 1.0f;
  // Four frames times -0.757 is about -3.03, cut to -3. This time tells mirroring from wrapping,
  // since -3 wrapped into four frames would be frame 1.
  const float t = 4.0f;  // sin(4) = -0.757: index -3 mirrors to 3
  m.update(t);
  EXPECT_EQ(m.BaseBind, m.baseFrames[3]);
  m.unload();
  EXPECT_EQ(m.baseFrames, nullptr);
  EXPECT_EQ(memoryWasted(), baseline);
}

TEST_F(MaterialTest, SortKeyGroupsOpaqueCutOutAndBlended) {
  Material plain;
  plain.Alpha = 1.0f;
  plain.load();
  EXPECT_EQ(plain.sortKey(0), 0x1000000u);
  Material cut;
  cut.Alpha = 1.0f;
  cut.AlphaCalc = TEX_STENCIL;
  cut.load();
  EXPECT_EQ(cut.sortKey(0), 0x2000000u);
  Material blended;
  blended.Alpha = 0.5f;
  blended.load();
  // The bindings are set by hand to make the key predictable: the group 3 sits above bit 24, the
  // environment binding 6 is shifted left by 12 bits to 0x6000, and the base binding 5 fills the
  // low bits, giving 0x3006005.
  blended.BaseBind = 5;
  blended.EnviBind = 6;
  EXPECT_EQ(blended.sortKey(0), 0x3006005u);
  blended.BaseBind = 0x1234;  // beyond 12 bits: logged and cut
  EXPECT_EQ(blended.sortKey(0), 0x3006234u);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- BaseBind exceed limit (1234) "), std::string::npos);
}

TEST_F(MaterialTest, EqualsComparesTheDrawingState) {
  Material a, b;
  EXPECT_EQ(a.equals(&b, 0, 0), 1);
  EXPECT_EQ(a.equals(nullptr, 0, 0), 0);
  EXPECT_EQ(a.equals(&a, 1, 1), 1);
  // The last two arguments can set a material apart from itself: 1 and 2 do, while 0 and 5 below
  // do not.
  EXPECT_EQ(a.equals(&a, 1, 2), 0);
  std::strcpy(b.MatName, "other name");  // names do not matter
  EXPECT_EQ(a.equals(&b, 0, 5), 1);
  b.DeltaScale[2] = 0.5f;
  EXPECT_EQ(a.equals(&b, 0, 0), 0);
}

TEST_F(MaterialTest, ApplyTexturedWithoutEnvironment) {
  // Must be set before apply(), which turns the setting into the GL_CULL_FACE state checked below.
  g_settings.backfaceCull = 1;
  Material m = textured();
  m.AlphaCalc = TEX_STENCIL;
  m.load();
  m.apply(0);
  EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_TEXTURE);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(static_cast<unsigned>(glInteger(GL_TEXTURE_BINDING_2D)), m.BaseBind);
  EXPECT_EQ(glTexEnvInteger(GL_TEXTURE_ENV_MODE), GL_COMBINE_EXT);
  EXPECT_EQ(glTexEnvInteger(GL_COMBINE_RGB_EXT), GL_MODULATE);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(glInteger(GL_ALPHA_TEST_FUNC), GL_GREATER);
  // A cut-out at full alpha counts as opaque, so it keeps writing depth, unlike the blended
  // material in the next test.
  EXPECT_EQ(glInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLfloat diffuse[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[0], 0.7f);
  // GL answers for the active texture unit only, so the unit 0 checks have to come before this
  // switch.
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  m.unload();
  g_settings.backfaceCull = 0;
}

TEST_F(MaterialTest, ApplyEnvironmentMappedLeavesUnitOneSphereMapped) {
  Material m = textured();
  m.EnvMapped = 1;
  std::strcpy(m.EnviName, "env.bmp");
  m.EnvADD = 1;
  m.Alpha = 0.5f;
  m.load();
  m.apply(0);
  // apply() leaves unit 1 active here, so the queries up to the next switch read the environment
  // unit without selecting it.
  EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
  EXPECT_EQ(static_cast<unsigned>(glInteger(GL_TEXTURE_BINDING_2D)), m.EnviBind);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
  GLint mode = 0;
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_SPHERE_MAP);
  EXPECT_EQ(glInteger(GL_DEPTH_WRITEMASK), GL_FALSE);  // blended: no depth writes
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_EQ(static_cast<unsigned>(glInteger(GL_TEXTURE_BINDING_2D)), m.BaseBind);
  // EnvADD changes how unit 0 combines colours: GL_ADD here, against GL_MODULATE in the test
  // without an environment.
  EXPECT_EQ(glTexEnvInteger(GL_COMBINE_RGB_EXT), GL_ADD);
  m.unload();
}

TEST_F(MaterialTest, ApplyUntexturedUsesTheMaterialColoursAndWireFrame) {
  g_settings.brightness = 0.5f;
  Material m;
  m.Ambient[0] = 0.3f;
  m.Diffuse[1] = 0.6f;
  m.Alpha = 0.25f;
  m.WireFrame = 1;
  m.SourceAlpha = GL_ONE;
  m.DestAlpha = GL_ONE;
  m.load();
  m.apply(0);
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat c[4];
  // Ambient is read from the back face and diffuse from the front, so colours set on one face
  // alone would fail one of the two checks.
  glGetMaterialfv(GL_BACK, GL_AMBIENT, c);
  EXPECT_FLOAT_EQ(c[0], 0.3f);
  // The material's Alpha travels as the fourth component of the colour.
  EXPECT_FLOAT_EQ(c[3], 0.25f);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, c);
  EXPECT_FLOAT_EQ(c[1], 0.6f);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, c);
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  EXPECT_EQ(glInteger(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(glInteger(GL_BLEND_DST), GL_ONE);
  // GL returns two polygon modes, front and back, so the array needs room for both.
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  g_settings.brightness = 1.0f;
}

TEST_F(MaterialTest, AnimatedTextureMatrixRotatesThenScalesThenMoves) {
  Material m;
  m.Alpha = 1.0f;
  m.Animated = 1;
  m.AnimType = TEX_ANIM_LINEAR;
  m.FrameFactor = 1.0f;
  m.BaseRotAxis[2] = 1.0f;
  m.DeltaRotAngle = static_cast<float>(M_PI / 2);  // a quarter turn at time 1
  m.BaseScale[0] = m.BaseScale[1] = m.BaseScale[2] = 2.0f;
  m.DeltaTrans[0] = 0.5f;
  m.load();
  m.apply(1.0f);
  // Each texture unit has its own texture matrix, and the query below reads that of the active
  // one.
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  GLfloat t[16];
  // GL stores the matrix by columns, so t[12] and t[13] hold the move. Moving before scaling would
  // double the 0.5 as well and put x at 1 instead of 0.5.
  glGetFloatv(GL_TEXTURE_MATRIX, t);
  // (1, 0) turns to (0, 1), doubles to (0, 2), moves to (0.5, 2).
  const float x = t[0] * 1 + t[4] * 0 + t[12];
  const float y = t[1] * 1 + t[5] * 0 + t[13];
  EXPECT_NEAR(x, 0.5f, 1e-5);
  EXPECT_NEAR(y, 2.0f, 1e-5);
}

}  // namespace
