// SPDX-License-Identifier: GPL-2.0-or-later
// The two resets read back with glGet on a real context, after the state
// has been disturbed the way drawing code disturbs it.
#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "support/gl_queries.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Compares four floats with a small tolerance, because colours may be rounded on their way through
// the driver. The label tells which of several colours failed.
void expectColor(const GLfloat* got, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(got[0], r, 1e-4) << what;
  EXPECT_NEAR(got[1], g, 1e-4) << what;
  EXPECT_NEAR(got[2], b, 1e-4) << what;
  EXPECT_NEAR(got[3], a, 1e-4) << what;
}

// Front and back materials are separate state in OpenGL, so each face is read by itself. Emission
// is the one value that varies: its three colour channels should equal the brightness setting,
// while the other colours and the shininess are fixed.
void expectMaterial(float brightness) {
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    GLfloat c[4];
    glGetMaterialfv(face, GL_AMBIENT, c);
    expectColor(c, 0.1f, 0.1f, 0.1f, 1, "ambient");
    glGetMaterialfv(face, GL_DIFFUSE, c);
    expectColor(c, 0.7f, 0.7f, 0.7f, 1, "diffuse");
    glGetMaterialfv(face, GL_SPECULAR, c);
    expectColor(c, 0.1f, 0.1f, 0.1f, 1, "specular");
    glGetMaterialfv(face, GL_EMISSION, c);
    expectColor(c, brightness, brightness, brightness, 1, "emission");
    // Shininess is a single number, so only c[0] is written and the rest still holds the emission.
    glGetMaterialfv(face, GL_SHININESS, c);
    EXPECT_FLOAT_EQ(c[0], 2.0f);
  }
}

// In a 4x4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
// The comparison is exact, so a matrix that is merely close to identity fails.
bool isIdentity(GLenum matrix) {
  GLfloat m[16];
  glGetFloatv(matrix, m);
  for (int i = 0; i < 16; ++i)
    if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
  return true;
}

// Everything a frame of drawing might leave behind.
void disturb() {
  // Unit 1 is spoiled first and unit 0 selected afterwards, so the texture calls further down act
  // on unit 0. The two units end up the wrong way round: 2D texturing on in unit 1 and off in unit
  // 0.
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glMatrixMode(GL_TEXTURE);
  glScalef(2, 2, 2);
  // Leaves a matrix mode other than GL_MODELVIEW selected, so a reset that forgets to switch back
  // is noticed.
  glMatrixMode(GL_PROJECTION);
  glEnable(GL_LIGHTING);
  glEnable(GL_FOG);
  // While this is on, the current colour drives the ambient and diffuse material, so the glColor4f
  // below changes the material as well.
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glShadeModel(GL_FLAT);
  glLineWidth(3);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  glNormal3f(1, 0, 0);
  glext::glSecondaryColor3fEXT(1, 1, 1);
  // Texture coordinate generation belongs to the active unit, here unit 0.
  for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glEnable(c);
  const GLfloat red[] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, red);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
}

// The tests create their GlTestContext as a local, so the context is gone before these members are
// destroyed.
class DefaultStateTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;
  ScratchDir dir;
};

TEST_F(DefaultStateTest, SetDefaultStateRestoresTheBaseState) {
  // Settings are written before the context is created, so both creation and the later reset see
  // them.
  g_settings.brightness = 0.25f;
  g_settings.renormalizeNormals = 1;
  GlTestContext gl;
  disturb();
  gl.driver()->setDefaultState();

  EXPECT_TRUE(isIdentity(GL_TEXTURE_MATRIX));
  EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_EQ(glInteger(GL_LIGHT_MODEL_LOCAL_VIEWER), GL_TRUE);
  EXPECT_EQ(glInteger(GL_LIGHT_MODEL_TWO_SIDE), GL_FALSE);
  GLfloat c[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, c);
  expectColor(c, 0.6f, 0.6f, 0.6f, 1, "model ambient");
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  // OpenGL starts with dithering on and disturb leaves it alone, so this holds only if the
  // driver's own code turns it off.
  EXPECT_FALSE(glIsEnabled(GL_DITHER));
  expectMaterial(0.25f);
  glGetFloatv(GL_CURRENT_NORMAL, c);
  // disturb set the normal to (1, 0, 0); z at 1 and x at 0 show it points along z again.
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  glGetFloatv(GL_CURRENT_COLOR, c);
  expectColor(c, 1, 1, 1, 1, "current colour");
  glGetFloatv(GL_CURRENT_SECONDARY_COLOR, c);
  // The three channels are summed: disturb made them 1 each, and black gives 0.
  EXPECT_FLOAT_EQ(c[0] + c[1] + c[2], 0.0f);
  EXPECT_EQ(glInteger(GL_RENDER_MODE), GL_RENDER);
  EXPECT_EQ(glInteger(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(glInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(glInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                       GL_EDGE_FLAG_ARRAY, GL_INDEX_ARRAY})
    EXPECT_FALSE(glIsEnabled(array)) << array;
  EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_EQ(glInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
  // Starts at a value other than the expected one, so a query that writes nothing cannot pass.
  // alphaRef and width below do the same.
  GLfloat clearDepth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  EXPECT_FLOAT_EQ(clearDepth, 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(glInteger(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
  GLfloat alphaRef = 1;
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
  EXPECT_FLOAT_EQ(alphaRef, 0.0f);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(glInteger(GL_FRONT_FACE), GL_CCW);
  EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  // GL_POLYGON_MODE returns two values, front and back, so a single integer would be overrun.
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_EQ(modes[1], GL_FILL);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, 1.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct BrightnessCase {
  float brightness;
  int renormalize;
};

// Nothing is disturbed and no reset is called here: the checks show that creating the context
// already applies both settings.
class BrightnessTest : public DefaultStateTest, public ::testing::WithParamInterface<BrightnessCase> {};

TEST_P(BrightnessTest, EmissionFollowsBrightnessAndNormalizeTheSetting) {
  g_settings.brightness = GetParam().brightness;
  g_settings.renormalizeNormals = GetParam().renormalize;
  GlTestContext gl;
  expectMaterial(GetParam().brightness);
  EXPECT_EQ(glIsEnabled(GL_NORMALIZE) == GL_TRUE, GetParam().renormalize == 1);
}

// Both ends of the brightness range and the middle, with renormalizing off, on and off.
INSTANTIATE_TEST_SUITE_P(Ends, BrightnessTest,
                         ::testing::Values(BrightnessCase{0.0f, 0}, BrightnessCase{1.0f, 1},
                                           BrightnessCase{0.5f, 0}));

TEST_F(DefaultStateTest, ResetTextureUnitsRestoresBothUnits) {
  g_settings.brightness = 0.75f;
  GlTestContext gl;
  disturb();
  glDisable(GL_COLOR_MATERIAL);  // not one of this reset's states; it would mask the material
  gl.driver()->resetTextureUnits();

  // Unit 1 is visited first so that the loop ends on unit 0. Only unit 0 should have 2D texturing
  // on, the reverse of what disturb left.
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
    glext::glActiveTextureARB(unit);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, unit == GL_TEXTURE0_ARB) << unit;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D)) << unit;
    EXPECT_EQ(glTexEnvInteger(GL_TEXTURE_ENV_MODE), GL_MODULATE) << unit;
    // Combine settings are stored even while the mode is GL_MODULATE, so they can be read back and
    // checked separately.
    EXPECT_EQ(glTexEnvInteger(GL_COMBINE_RGB_EXT), GL_REPLACE) << unit;
    EXPECT_EQ(glTexEnvInteger(GL_SOURCE0_RGB_EXT), GL_TEXTURE) << unit;
    EXPECT_EQ(glTexEnvInteger(GL_OPERAND0_RGB_EXT), GL_SRC_COLOR) << unit;
  }
  // The second reset starts from unit 1, which shows that the reset itself selects unit 0 rather
  // than relying on the caller.
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  gl.driver()->resetTextureUnits();
  EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);  // unit 0 stays selected
  expectMaterial(0.75f);
  for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    EXPECT_FALSE(glIsEnabled(c)) << c;
  // Reads the texture matrix of the active unit, unit 0, which is the one disturb scaled.
  EXPECT_TRUE(isIdentity(GL_TEXTURE_MATRIX));
  EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
