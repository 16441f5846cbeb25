// SPDX-License-Identifier: GPL-2.0-or-later
// The same drawing code on the desktop GL and on the fixed-function GL over
// OpenGL ES 3, in one process one after the other: the pictures agree
// within rasterisation differences, scene by scene (lights, fog, texture
// functions and formats, generated coordinates, combiners, cut-outs, wire
// frames, client arrays).
#include "glcompat/gl_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gl_extensions.h"
#include "glcompat/es3_context.h"
#include "support/gl_test_context.h"
#include "support/picture_compare.h"

namespace {

// Draws a list of small scenes twice in fresh 64 by 64 contexts, first on the desktop GL and then
// on OpenGL ES 3, reads the frames back and compares them by list index. The shared switch is
// g_run.glEs3: the drawing functions set it before they create a context and put it back to false
// once the last context is gone. Scenes change GL state freely, because their context ends with
// them. A second test reads back the depth buffer of one surface in three data types and compares
// those values.
constexpr int kSize = 64;

// The name labels failures. The draw function runs with a current context, the view already set
// and the depth test on.
struct Scene {
  const char* name;
  std::function<void()> draw;
};

// Fills an 8x8 texture with a wrapping gradient, so texels and components differ: x=7, y=7, k=3
// gives 224+35+210=469, stored as 213. The texture stays bound to the active unit, which the
// scenes rely on, as they ignore the returned name.
GLuint makeTexture(GLint internal, GLenum format, int components) {
  std::vector<unsigned char> pixels(8 * 8 * components);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int k = 0; k < components; ++k)
        pixels[(y * 8 + x) * components + k] = static_cast<unsigned char>((x * 32 + y * 5 + k * 70) & 255);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only level 0 is uploaded. The default minifying filter wants mipmaps, and with it the texture
  // would be incomplete and have no effect.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // surface() sends coordinates from 0 to 2, so half of it shows the clamped last column in S
  // while T repeats twice.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, 8, 8, 0, format, GL_UNSIGNED_BYTE, pixels.data());
  return texture;
}

// Leaves the modelview matrix current and holding the view. Light positions, spot directions and
// eye planes are transformed by it when they are specified, so this has to run before a scene sets
// them.
void perspectiveView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 1.5, 4.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

// A lumpy surface of quads with normals and texture coordinates.
void surface() {
  constexpr int n = 12;
  glBegin(GL_QUADS);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Neighbouring quads compute shared corners from the same integers, so no cracks open
      // between them. Seen from above this order is clockwise, a back face under the default
      // winding: culling would remove what the camera sees from above.
      const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      for (const auto& c : corners) {
        const float u = static_cast<float>(c[0]) / n, v = static_cast<float>(c[1]) / n;
        const float x = u * 4.0f - 2.0f, z = v * 4.0f - 2.0f;
        const float y = 0.3f * std::sin(x * 2.0f) * std::cos(z * 2.0f);
        // The normal is (-dy/dx, 1, -dy/dz) of the height formula and is not unit length: at x=z=0
        // it is (-0.6, 1, 0), about 1.17 long. Scenes without GL_NORMALIZE therefore light with
        // the raw length.
        glNormal3f(-0.6f * std::cos(x * 2.0f) * std::cos(z * 2.0f), 1.0f, 0.6f * std::sin(x * 2.0f) * std::sin(z * 2.0f));
        glTexCoord2f(u * 2.0f, v * 2.0f);
        // Alpha runs from 0.5 to 1 across the surface, which the cut-out scene multiplies into its
        // test.
        glColor4f(u, 0.5f, v, 0.5f + 0.5f * u);
        glVertex3f(x, y, z);
      }
    }
  glEnd();
}

// w chooses the kind of light: 0 makes the position a direction, 1 a point in the scene.
void lightZero(float w) {
  const float position[4] = {1.0f, 2.0f, 1.5f, w};
  const float diffuse[4] = {0.9f, 0.8f, 0.7f, 1.0f};
  const float ambient[4] = {0.1f, 0.1f, 0.2f, 1.0f};
  const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  // The default material has a black specular colour, so without this the light's specular term
  // would not show.
  const float shine[4] = {0.6f, 0.6f, 0.6f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shine);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

// Callers match pictures to scenes by index and call this anew each time, so it has to return the
// same scenes in the same order on every call.
std::vector<Scene> scenes() {
  return {
      {"flat quads", [] { surface(); }},
      {"directional light", [] { lightZero(0.0f); glEnable(GL_NORMALIZE); surface(); }},
      {"spot light with attenuation",
       [] {
         // Cone and attenuation act only on a positional light, hence w=1.
         lightZero(1.0f);
         // Twice this vector is (-1, -2, -1.5), so the cone's axis runs from the light at (1, 2,
         // 1.5) straight through the origin.
         const float down[3] = {-0.5f, -1.0f, -0.75f};
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 40.0f);
         glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 4.0f);
         // The factor is 1/(1+0.2d): at the origin, about 2.69 from the light, some 65% of the
         // light is left.
         glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.2f);
         glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
         glEnable(GL_NORMALIZE);
         surface();
       }},
      {"colour material", [] { lightZero(0.0f); glEnable(GL_COLOR_MATERIAL); surface(); }},
      {"linear fog",
       [] {
         const float color[4] = {0.3f, 0.5f, 0.7f, 1.0f};
         glFogfv(GL_FOG_COLOR, color);
         glFogi(GL_FOG_MODE, GL_LINEAR);
         // The fragment keeps (7-z)/5 of its colour: the origin, about 4.27 in front of the eye,
         // keeps about 55%.
         glFogf(GL_FOG_START, 2.0f);
         glFogf(GL_FOG_END, 7.0f);
         glEnable(GL_FOG);
         surface();
       }},
      {"exp fog",
       [] {
         glFogi(GL_FOG_MODE, GL_EXP);
         // The fragment keeps exp(-0.3z), about 28% at the origin. The fog colour stays at its
         // default, black.
         glFogf(GL_FOG_DENSITY, 0.3f);
         glEnable(GL_FOG);
         surface();
       }},
      {"modulated RGB texture", [] { makeTexture(GL_RGB, GL_RGB, 3); glEnable(GL_TEXTURE_2D); surface(); }},
      {"replaced RGBA texture, blended",
       [] {
         makeTexture(GL_RGBA, GL_RGBA, 4);
         // Replace drops the vertex colour and alpha, so the blend weight below is the texture's
         // own fourth component.
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         glEnable(GL_TEXTURE_2D);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         surface();
       }},
      {"luminance texture, modulated",
       [] { makeTexture(GL_LUMINANCE8, GL_LUMINANCE, 1); glEnable(GL_TEXTURE_2D); surface(); }},
      {"intensity texture added",
       [] {
         // An intensity texel supplies red, green, blue and alpha alike, so the addition brightens
         // all three colours equally until they clamp at 1.
         makeTexture(0x804B /* GL_INTENSITY8 */, GL_LUMINANCE, 1);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
         glEnable(GL_TEXTURE_2D);
         surface();
       }},
      {"alpha texture as a cut-out",
       [] {
         makeTexture(GL_ALPHA, GL_ALPHA, 1);
         glEnable(GL_TEXTURE_2D);
         // Modulation multiplies vertex alpha by texel alpha. Texel 64 gives at most 0.25 and is
         // cut out; texel 224 at the middle of the surface gives 0.75*0.88=0.66 and stays.
         glAlphaFunc(GL_GREATER, 0.4f);
         glEnable(GL_ALPHA_TEST);
         surface();
       }},
      {"sphere map",
       [] {
         makeTexture(GL_RGB, GL_RGB, 3);
         // The generated S and T replace the coordinates surface() sends, and depend on its
         // normals.
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glEnable(GL_TEXTURE_GEN_S);
         glEnable(GL_TEXTURE_GEN_T);
         glEnable(GL_TEXTURE_2D);
         surface();
       }},
      {"eye-linear 1D ramp",
       [] {
         unsigned char ramp[16];
         for (int i = 0; i < 16; ++i) ramp[i] = static_cast<unsigned char>(i * 16);
         GLuint texture = 0;
         glGenTextures(1, &texture);
         glBindTexture(GL_TEXTURE_1D, texture);
         glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
         glTexImage1D(GL_TEXTURE_1D, 0, 0x804B, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, ramp);
         // The plane is fixed in eye space with the current view, and the modelview does not
         // change afterwards, so s = 0.2x + 0.1z + 0.5 in surface coordinates. It runs from -0.1
         // to 1.1, which also exercises the clamping at both ends.
         const float plane[4] = {0.2f, 0.0f, 0.1f, 0.5f};
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
         glTexGenfv(GL_S, GL_EYE_PLANE, plane);
         glEnable(GL_TEXTURE_GEN_S);
         glEnable(GL_TEXTURE_1D);
         surface();
       }},
      {"combine: interpolate texture and colour by the texture's alpha",
       [] {
         makeTexture(GL_RGBA, GL_RGBA, 4);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
         // Computes arg0*arg2 + arg1*(1-arg2). With texture 0.5, vertex colour 0.2 and texture
         // alpha 0.25 that is 0.275, which the RGB scale of 2 below raises to 0.55.
         glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
         glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
         glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
         glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
         glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
         glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
         glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
         glEnable(GL_TEXTURE_2D);
         surface();
       }},
      {"two units: modulate, then add",
       [] {
         makeTexture(GL_RGB, GL_RGB, 3);
         glEnable(GL_TEXTURE_2D);
         // Texture binding, environment, enable and texture matrix belong to the active unit, so
         // everything from here to the reset at the end applies to unit 1.
         glext::glActiveTextureARB(GL_TEXTURE1);
         makeTexture(GL_LUMINANCE, GL_LUMINANCE, 1);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
         glEnable(GL_TEXTURE_2D);
         glMatrixMode(GL_TEXTURE);
         glScalef(3.0f, 3.0f, 1.0f);
         glMatrixMode(GL_MODELVIEW);
         glBegin(GL_TRIANGLE_FAN);
         const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
         for (const auto& c : corners) {
           glext::glMultiTexCoord2fARB(GL_TEXTURE0, c[0] * 0.25f + 0.5f, c[1] * 0.25f + 0.5f);
           // Unit 1 swaps the axes and spans -0.5 to 0.5, which its texture matrix stretches to
           // -1.5 to 1.5. Unit 0 spans 0 to 1.
           glext::glMultiTexCoord2fARB(GL_TEXTURE1, c[1] * 0.25f, c[0] * 0.25f);
           glColor3f(0.6f, 0.5f, 0.4f);
           glVertex3f(c[0], 0.0f, c[1]);
         }
         glEnd();
         glMatrixMode(GL_TEXTURE);
         glLoadIdentity();
         glMatrixMode(GL_MODELVIEW);
         glDisable(GL_TEXTURE_2D);
         glext::glActiveTextureARB(GL_TEXTURE0);
       }},
      {"twisted quads, smooth and flat, culled",
       [] {
         // Quads whose corners are not in one plane: how each is split into
         // triangles shows.
         auto twisted = [] {
           glBegin(GL_QUADS);
           for (int i = 0; i < 6; ++i) {
             const float x = -1.8f + 0.6f * static_cast<float>(i), lift = (i % 2 == 0 ? 1.2f : -1.2f);
             // Four different corner colours expose the diagonal: the centre is (0.5, 0, 0.5) if
             // the split joins corners one and three, but (0.5, 1, 0.5) if it joins two and four.
             glColor3f(1, 0, 0);
             glVertex3f(x, -1.0f, 0.0f);
             glColor3f(0, 1, 0);
             glVertex3f(x + 0.55f, -1.0f, lift);
             glColor3f(0, 0, 1);
             glVertex3f(x + 0.55f, 1.0f, 0.0f);
             glColor3f(1, 1, 1);
             glVertex3f(x, 1.0f, -lift);
           }
           glEnd();
         };
         twisted();
         glEnable(GL_CULL_FACE);
         // Flat shading gives a quad the colour of its last corner, so the second pass draws white
         // quads; triangles made from a quad must keep that colour.
         glShadeModel(GL_FLAT);
         glTranslatef(0.0f, -0.8f, 0.5f);
         twisted();
       }},
      {"client arrays, wire frame over filled",
       [] {
         static const float vertices[] = {-1.5f, 0, -1.5f, 1.5f, 0, -1.5f, 1.5f, 0.5f, 1.5f, -1.5f, 0.5f, 1.5f, 0, 1.2f, 0};
         static const float colors[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
         // Four triangles share vertex 4, the apex; the base stays open.
         static const unsigned short indices[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
         glEnableClientState(GL_VERTEX_ARRAY);
         glEnableClientState(GL_COLOR_ARRAY);
         glVertexPointer(3, GL_FLOAT, 0, vertices);
         glColorPointer(4, GL_FLOAT, 0, colors);
         glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, indices);
         // The current colour is undefined after drawing with a colour array, so the white for the
         // lines is set only once the array is off.
         glDisableClientState(GL_COLOR_ARRAY);
         glColor3f(1, 1, 1);
         // The lines lie on the faces just drawn; GL_LEQUAL from drawAll() lets fragments of equal
         // depth through.
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
         glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, indices);
         glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
         glDisableClientState(GL_VERTEX_ARRAY);
       }},
  };
}

// Every scene's picture on the GL `es3` chooses, each drawn in a context
// of its own from the driver's default state.
std::vector<Picture> drawAll(bool es3) {
  g_run.glEs3 = es3;
  std::vector<Picture> pictures;
  for (const Scene& scene : scenes()) {
    {
      GlTestContext context(kSize, kSize);
      // Without this check, a context on the wrong GL could compare a GL with itself and pass.
      EXPECT_EQ(glcompat::onEs3(), es3);
      glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      perspectiveView();
      scene.draw();
      Picture picture(kSize, kSize);
      // A row is 64*3=192 bytes, a multiple of the default pack alignment of 4, so the rows arrive
      // without padding.
      glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
      pictures.push_back(picture);
    }
  }
  g_run.glEs3 = false;
  return pictures;
}

TEST(SamePicturesTest, EachSceneLooksTheSameOnBothGls) {
  const std::vector<Picture> desktop = drawAll(false);
  const std::vector<Picture> es3 = drawAll(true);
  const std::vector<Scene> all = scenes();
  // The loop indexes all three lists together, so unequal sizes have to end the test here.
  ASSERT_EQ(desktop.size(), all.size());
  ASSERT_EQ(es3.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const PictureDifference d = compare(desktop[i], es3[i]);
    EXPECT_LT(d.meanAbsolute, 1.0) << all[i].name;
    // One block is a 64th of the picture, so a local fault hardly moves the overall mean and gets
    // its own limit.
    EXPECT_LE(d.worstBlock, 8.0) << all[i].name << " (8x8 block at " << d.worstX << "," << d.worstY << ")";
    // Something was drawn: the scene differs from the cleared frame.
    Picture cleared(kSize, kSize);
    // The clear colour 0.1 is 25.5 of 255, stored as 26. Two empty pictures would agree perfectly,
    // which the check below rules out.
    for (size_t k = 0; k < cleared.rgb.size(); ++k) cleared.rgb[k] = 26;
    EXPECT_GT(compare(desktop[i], cleared).meanAbsolute, 2.0) << all[i].name;
    // The expectations above do not stop the test, so both pictures are written for failing scenes
    // too.
    writePictureForPeople(std::string("glcompat-") + std::to_string(i) + "-desktop.png", desktop[i]);
    writePictureForPeople(std::string("glcompat-") + std::to_string(i) + "-es3.png", es3[i]);
  }
}

struct DepthReads {
  std::vector<unsigned char> bytes;
  std::vector<unsigned short> shorts;
  float one = 0.0f;
};

// The depth of the surface read back as the shadow pass (bytes, shorts,
// an inner square) and the flares (one float) read it.
DepthReads readDepths(bool es3) {
  // As in drawAll(), the switch is set before the context exists and reset after the inner block
  // has destroyed it.
  g_run.glEs3 = es3;
  DepthReads reads;
  {
    GlTestContext context(kSize, kSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    perspectiveView();
    surface();
    reads.bytes.assign(kSize * kSize, 0);
    reads.shorts.assign(40 * 40, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, reads.bytes.data());
    glReadPixels(12, 12, 40, 40, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, reads.shorts.data());
    // This pixel near the middle has to be covered by the surface: the test expects a depth below
    // the cleared 1.0.
    glReadPixels(32, 30, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &reads.one);
  }
  g_run.glEs3 = false;
  return reads;
}

TEST(SamePicturesTest, DepthReadsBackTheSame) {
  const DepthReads desktop = readDepths(false), es3 = readDepths(true);
  // Within a level everywhere but at a few pixels of the edges, where the
  // two rasterisations may hand a pixel to different polygons.
  int far = 0, apart = 0;
  for (size_t i = 0; i < desktop.bytes.size(); ++i) {
    apart += std::abs(desktop.bytes[i] - es3.bytes[i]) > 1 ? 1 : 0;
    far += desktop.bytes[i] == 255 ? 1 : 0;
  }
  // Up to 20 of the 4096 pixels may differ by more than one level.
  EXPECT_LE(apart, kSize * kSize / 200);
  // 255 is the cleared depth, so some background must remain visible as well.
  EXPECT_GT(far, 0);
  EXPECT_LT(far, kSize * kSize);  // the surface is in the picture
  apart = 0;
  // 256 steps of a short equal about one step of a byte, so the tolerance matches the loop above;
  // at most 8 of the 1600 values may exceed it.
  for (size_t i = 0; i < desktop.shorts.size(); ++i) apart += std::abs(desktop.shorts[i] - es3.shorts[i]) > 256 ? 1 : 0;
  EXPECT_LE(apart, static_cast<int>(desktop.shorts.size()) / 200);
  EXPECT_NEAR(desktop.one, es3.one, 1e-4);
  EXPECT_LT(desktop.one, 1.0f);
}

}  // namespace
