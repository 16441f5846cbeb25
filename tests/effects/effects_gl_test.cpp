// SPDX-License-Identifier: GPL-2.0-or-later
// The sky, the torus knot and the metaballs drawn on a real context: which
// pixels they light and the GL state they leave.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "effects/metaballs.h"
#include "effects/torus_knot.h"
#include "effects/skybox.h"
#include "gfx/gl_extensions.h"
#include "gfx/material.h"
#include "support/gl_queries.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

constexpr int kSize = 64;

struct Rgb {
  int r, g, b;
};

Rgb pixel(int x, int y) {
  unsigned char rgb[3];
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

bool near(const Rgb& a, uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return std::abs(a.r - r) <= 8 && std::abs(a.g - g) <= 8 && std::abs(a.b - b) <= 8;
}

std::string show(const Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class EffectsGlTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  EffectsGlTest() : gl(kSize, kSize) {}
  void clear() {
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A flat view straight down the z axis over -extent..extent.
  void flatView(float extent) {
    g_driver->setDefaultState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // A loaded material showing one solid picture, unlit.
  Material* redMaterial(int envMapped = 0) {
    writeSolidBmp24("red.bmp", 8, 8, 0xFF0000);
    Material* m = new Material;
    std::strcpy(m->MatName, "Red");
    std::strcpy(m->BaseName, "red.bmp");
    m->Textured = 1;
    m->EnvMapped = envMapped;
    m->Alpha = 1.0f;
    m->load();
    return m;
  }
  void freeMaterial(Material* m) {
    m->unload();
    delete m;
  }
  ScratchDir dir;
  GlTestContext gl;
};

// ---------------------------------------------------------------- sky
constexpr uint32_t kFaceColour[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

class SkyBoxTest : public EffectsGlTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 6; ++i) writeSolidBmp24("s" + std::to_string(i) + ".bmp", 8, 8, kFaceColour[i]);
    writeSolidBmp24("clouds.bmp", 8, 8, 0xFFFFFF);
  }
  SkyBox* make(const char* clouds) {
    return createSkyBox(clouds, "s0.bmp", "s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp", "s5.bmp");
  }
};

TEST_F(SkyBoxTest, EachViewDirectionShowsItsFace) {
  struct Case {
    Vector3 direction, up;
    int face;
  };
  const Case cases[] = {
      {{0, -1, 0}, {0, 0, 1}, 0}, {{-1, 0, 0}, {0, 0, 1}, 1}, {{0, 1, 0}, {0, 0, 1}, 2},
      {{1, 0, 0}, {0, 0, 1}, 3},  {{0, 0, 1}, {0, 1, 0}, 4},  {{0, 0, -1}, {0, 1, 0}, 5},
      {{0, 250, 0}, {0, 0, 1}, 2},  // any length
  };
  SkyBox* sky = make(nullptr);
  for (const Case& c : cases) {
    clear();
    sky->draw(c.direction, c.up, 1);
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{1, 1}, std::pair{62, 62}})
      EXPECT_TRUE(near(pixel(x, y), kFaceColour[c.face])) << "face " << c.face << " at " << x << "," << y << ": "
                                                           << show(pixel(x, y));
  }
  // No clouds were named: the pure face colours above show that nothing
  // was blended over them.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  releaseSkyBox(sky);
}

TEST_F(SkyBoxTest, FacesSurviveBackFaceCulling) {
  g_settings.backfaceCull = 1;
  SkyBox* sky = make(nullptr);
  clear();
  sky->draw({1, 0, 0}, {0, 0, 1}, 1);
  EXPECT_TRUE(near(pixel(32, 32), kFaceColour[3])) << show(pixel(32, 32));
  releaseSkyBox(sky);
  g_settings.backfaceCull = 0;
}

TEST_F(SkyBoxTest, CloudsBlendOverTheFacesOnlyWhenNamed) {
  SkyBox* sky = make("clouds.bmp");
  clear();
  sky->setTime(40.0f);
  EXPECT_EQ(sky->rotationTime, 40.0f);
  EXPECT_EQ(sky->materialTime, 40.0f);
  sky->draw({0, 1, 0}, {0, 0, 1}, 1);
  // White clouds are opaque by their brightness: they cover the blue face.
  EXPECT_TRUE(near(pixel(32, 32), 0xFFFFFF)) << show(pixel(32, 32));
  // The dome's coordinates are its vertices' directions seen from above:
  // inside the unit disc, reaching its rim at the horizon.
  const float* st = cloudTexCoords();
  ASSERT_NE(st, nullptr);
  float widest = 0.0f;
  for (int i = 0; i < kCloudVertexCount; ++i) {
    const float r = std::sqrt(st[2 * i] * st[2 * i] + st[2 * i + 1] * st[2 * i + 1]);
    EXPECT_LE(r, 1.0f + 1e-5f) << i;
    widest = std::max(widest, r);
  }
  EXPECT_NEAR(widest, 1.0f, 1e-3f);
  EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_TEXTURE);
  // Rotation R by 40 degrees, then the drift (sin a, cos a, sin a) with
  // a = 40 / 180: the matrix's translation is R times the drift, as long.
  GLfloat texture[16];
  glGetFloatv(GL_TEXTURE_MATRIX, texture);
  const float a = 40.0f / 180.0f;
  const float drift = std::sqrt(1.0f + std::sin(a) * std::sin(a));
  EXPECT_NEAR(std::sqrt(texture[12] * texture[12] + texture[13] * texture[13] + texture[14] * texture[14]), drift,
              1e-4f);
  EXPECT_LT(texture[0], 0.9f);  // turned
  releaseSkyBox(sky);
}

TEST_F(SkyBoxTest, OpaqueFacesDrawnWithoutBlendingGiveTheSameFrame) {
  // Faces and clouds with a pattern, so that filtering and the clouds'
  // blend by brightness meet every kind of texel; a frame with an alpha of
  // its own under them.
  for (int i = 0; i < 6; ++i) {
    std::vector<uint32_t> texels(16 * 16);
    for (int k = 0; k < 16 * 16; ++k) texels[k] = (kFaceColour[i] ^ (k * 0x10305u)) & 0xFFFFFF;
    writeBmp24("p" + std::to_string(i) + ".bmp", 16, 16, texels);
  }
  std::vector<uint32_t> clouds(16 * 16);
  for (int k = 0; k < 16 * 16; ++k) clouds[k] = (k * 37 % 256) * 0x010101u;
  writeBmp24("pclouds.bmp", 16, 16, clouds);
  const Vector3 views[][2] = {{{0, -1, 0}, {0, 0, 1}}, {{1, 1, 0.3f}, {0, 0, 1}}, {{-0.4f, 0.2f, 1}, {0, 1, 0}},
                              {{0.3f, -0.7f, -0.6f}, {0, 0, 1}}};
  for (const char* cloudPicture : {static_cast<const char*>(nullptr), "pclouds.bmp"}) {
    SkyBox* sky = createSkyBox(cloudPicture, "p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp");
    ASSERT_TRUE(sky->faces[0]->drawsFullAlpha());
    sky->setTime(33.0f);
    for (const auto& view : views) {
      std::vector<unsigned char> frames[2];
      for (int unblended = 0; unblended < 2; ++unblended) {
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.2f, 0.5f, 0.7f, 0.3f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sky->unblendedOpaqueFaces = unblended == 1;
        sky->draw(view[0], view[1], 1);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is put back";
        frames[unblended].resize(4 * kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frames[unblended].data());
      }
      EXPECT_TRUE(frames[0] == frames[1]) << (cloudPicture != nullptr ? "with clouds" : "without clouds");
    }
    releaseSkyBox(sky);
  }
}

TEST_F(SkyBoxTest, ReleaseGivesBackEveryTexture) {
  SkyBox* sky = make("clouds.bmp");
  releaseSkyBox(sky);
  EXPECT_EQ(g_driver->textureCache, nullptr);
}

// ---------------------------------------------------------------- knot
TEST_F(EffectsGlTest, KnotDrawsItsTubeThroughTheMaterial) {
  TorusKnot* k = createTorusKnot();
  k->curveType = kKnotCurveCircle;
  k->twist = 0;
  k->lumpFactor = 0;
  k->generate();
  Material* m = redMaterial();
  clear();
  flatView(32);
  m->apply(0);
  glMatrixMode(GL_MODELVIEW);
  k->draw();
  // The ring of radius 20 and tube 7: one pixel per unit.
  EXPECT_TRUE(near(pixel(32 + 20, 32), 0xFF0000)) << show(pixel(52, 32));
  EXPECT_TRUE(near(pixel(32, 32 - 20), 0xFF0000));
  EXPECT_TRUE(near(pixel(32, 32), 0x000000));  // the hole
  EXPECT_TRUE(near(pixel(1, 1), 0x000000));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  freeMaterial(m);
  destroyTorusKnot(k);
}

// ---------------------------------------------------------------- metaballs
class MetaballGlTest : public EffectsGlTest {
 protected:
  void drawBlob(int envMapped, float strength) {
    MetaballField* f = createMetaballField(1);
    f->balls[3] = strength;
    f->evaluate();
    Material* m = redMaterial(envMapped);
    clear();
    flatView(4);
    m->apply(0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_CULL_FACE);
    f->draw(envMapped);
    EXPECT_EQ(f->dirty, 0);
    triangles = f->triangleCount;
    freeMaterial(m);
    destroyMetaballField(f);
  }
  int triangles = 0;
};

TEST_F(MetaballGlTest, ABallIsDrawnWithOneOrTwoTextureSets) {
  for (int envMapped : {0, 1}) {
    drawBlob(envMapped, 2.1f);
    EXPECT_GT(triangles, 0);
    // Radius 2.1 in a view of -4..4: 8 pixels per unit.
    EXPECT_GT(pixel(32, 32).r, 100) << envMapped;
    EXPECT_GT(pixel(32 + 14, 32).r, 100) << envMapped;
    EXPECT_TRUE(near(pixel(32 + 26, 32), 0x000000)) << envMapped;
    EXPECT_TRUE(near(pixel(2, 2), 0x000000)) << envMapped;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
      glext::glClientActiveTextureARB(unit);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << envMapped;
    }
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  }
}

TEST_F(MetaballGlTest, AnEmptySurfaceDrawsNothing) {
  drawBlob(0, 0.9f);
  EXPECT_EQ(triangles, 0);
  EXPECT_TRUE(near(pixel(32, 32), 0x000000));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

}  // namespace
