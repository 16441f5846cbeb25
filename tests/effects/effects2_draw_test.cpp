// SPDX-License-Identifier: GPL-2.0-or-later
// Particles, tentacles and character models drawn on the offscreen context,
// read back from the back buffer.
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/character_model.h"
#include "effects/particles.h"
#include "effects/random_stream.h"
#include "effects/tentacles.h"
#include "effects2_test_util.h"
#include "gfx/material.h"
#include "support/gl_queries.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Judges the effects by the pixels they leave and by the GL state after drawing. The fixture sets
// up a fixed view of 4 x 4 world units on 64 x 64 pixels, 16 pixels to a unit, so expected places
// and areas can be worked out by hand. Each case creates its effect while the context is current,
// draws it, reads the result back and releases the effect before the fixture takes the context
// down.
constexpr int kSize = 64;

// Looking down -z at [-2, 2] x [-2, 2], unlit, untextured, on black.
class EffectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Effects that draw random numbers then start from the same point in each case, whatever ran
    // before.
    resetRandomStream();
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // RGB of the pixel at world (x, y) of the view.
  std::vector<uint8_t> pixelAt(float x, float y) {
    std::vector<uint8_t> rgba(4);
    // For example, 0.1 becomes 2.1 / 4 * 64 = 33.6 and so pixel 33. GL counts rows from the
    // bottom, so y needs no flipping.
    const int px = static_cast<int>((x + 2) / 4 * kSize), py = static_cast<int>((y + 2) / 4 * kSize);
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  int litPixels() {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    // A pixel counts as lit if any colour channel is set; alpha is left out.
    for (int i = 0; i < kSize * kSize; ++i) lit += (rgba[i * 4] | rgba[i * 4 + 1] | rgba[i * 4 + 2]) != 0;
    return lit;
  }
  void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
  ScratchDir dir;
  // Declared after the scratch folder, so the context is destroyed first.
  GlTestContext gl{kSize, kSize};
};

// One resting particle at `at`, at full brightness.
ParticleSystem* restingParticles(ParticleParams p, int count) {
  p.speed = 0.0f;
  p.lifetime = 100.0f;
  ParticleSystem* s = createParticleSystem(&p, "none.tex", count);
  // Life equal to the lifetime, 100 of 100, keeps the colour unfaded; the checks for values above
  // 240 depend on it.
  for (int k = 0; k < count; ++k) s->particles[k].life = 100.0f;
  return s;
}

TEST_F(EffectDrawTest, ParticleQuadsFaceTheCameraWhicheverWayItTurns) {
  ParticleParams p = particleBlock(0);
  p.color[0] = 1.0f, p.color[1] = 0.5f, p.color[2] = 0.0f;
  ParticleSystem* s = restingParticles(p, 1);
  struct Turn {
    float angle, x, y, z;
  };
  // A quad fixed in the world would be edge-on after a 90 degree turn about x or y and cover next
  // to nothing. The same lit area for each turn shows that the quad is built from the current
  // view.
  for (const Turn& turn : {Turn{0, 0, 0, 1}, Turn{90, 0, 1, 0}, Turn{90, 1, 0, 0}, Turn{35, 1, 1, 0}}) {
    clear();
    // Without this the turns would add up from one round to the next.
    glLoadIdentity();
    glRotatef(turn.angle, turn.x, turn.y, turn.z);
    s->draw(1, 0);
    // Slightly off the centre, as world 0 falls exactly on the border between pixels 31 and 32.
    const std::vector<uint8_t> centre = pixelAt(0.1f, 0.1f);
    EXPECT_GT(centre[0], 240) << turn.angle << " " << turn.x;
    EXPECT_NEAR(centre[1], 128, 4);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(pixelAt(1.5f, 1.5f)[0], 0);
    // A quad of half edge 0.5 covers 16 x 16 pixels of this view.
    EXPECT_NEAR(litPixels(), 256, 40) << turn.angle;
  }
  // Drawing has to leave these switches as the fixture had them, or the next thing drawn would
  // inherit them.
  EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // White with full alpha: four components of 1.
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
  releaseParticleSystem(s);
}

TEST_F(EffectDrawTest, ParticleDrawLeavesDepthTestingAloneOnlyWhenAskedTo) {
  ParticleSystem* s = restingParticles(particleBlock(0), 1);
  glEnable(GL_DEPTH_TEST);
  s->draw(1, 0);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
  // With 0 as the first argument, draw() turns depth testing off and leaves it off, so a caller
  // who needs it must enable it again.
  s->draw(0, 0);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
  // The fields hold the arguments of the latest call, here 0 and 0.
  EXPECT_EQ(s->keepDepthTest, 0);
  EXPECT_EQ(s->applyMaterial, 0);
  releaseParticleSystem(s);
}

TEST_F(EffectDrawTest, ParticlesApplyTheirOwnTexturedMaterialWhenAskedTo) {
  writeSolidBmp24("spark.bmp", 8, 8, 0x00FF00);
  writeWholeFile("spark.tex", "{ \"MatName\" \"<Spark>\" \"Textured\" \"<1>\" \"BaseName\" \"<spark.bmp>\" "
                              "\"SourceAlpha\" \"<GL_SRC_ALPHA>\" \"DestAlpha\" \"<GL_ONE>\" "
                              "\"AlphaCalc\" \"<TEX_SOLID>\" }");
  ParticleParams p = particleBlock(0);
  p.speed = 0.0f;
  ParticleSystem* s = createParticleSystem(&p, "spark.tex", 1);
  EXPECT_NE(s->material->BaseBind, 0u);
  // This case does not use restingParticles(), which has no texture file, so it sets full life
  // itself.
  s->particles[0].life = p.lifetime;
  s->draw(1, 1);
  const std::vector<uint8_t> centre = pixelAt(0.1f, 0.1f);
  EXPECT_LT(centre[0], 16);  // white particle x green texture
  EXPECT_GT(centre[1], 240);
  releaseParticleSystem(s);
  // Releasing the system also gives up its texture; as the only one loaded, it leaves the cache
  // empty.
  EXPECT_EQ(gl.driver()->textureCache, nullptr);
}

TEST_F(EffectDrawTest, TypeThreeShowsOnlyTheParticlesInFrontOfItsPlane) {
  ParticleParams p = particleBlock(3);
  p.force = 0.0f;
  // The plane's normal is the cross product of the two vectors: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
  p.bplane1[0] = 1.0f;
  p.bplane2[1] = 1.0f;  // the plane z = 0, facing +z
  ParticleSystem* s = restingParticles(p, 2);
  // One particle on each side of the plane. Both lie well inside the depth range of -10 to 10, so
  // the projection cannot be what hides the first one.
  const float at[2][3] = {{-1, 0, -1}, {1, 0, 1}};
  for (int k = 0; k < 2; ++k) std::memcpy(s->particles[k].position, at[k], sizeof at[k]);
  s->draw(1, 0);
  EXPECT_EQ(pixelAt(-1.1f, 0.1f)[0], 0);
  EXPECT_GT(pixelAt(1.1f, 0.1f)[0], 240);
  releaseParticleSystem(s);
}

// Five straight tentacles in the view's plane, 70 to 80 degrees apart: a
// circle round the origin crosses exactly five tubes, each where its own
// tentacle points, and nothing lies beyond the tentacles' length.
TEST_F(EffectDrawTest, TentaclesDrawOneTubeAlongEachChain) {
  const float degrees[] = {10, 80, 150, 220, 290};
  TackleSet* set = createTackleSet(12, 5, 1.5f, 0.0f, 4, 1.0f, 0.5f);
  for (int t = 0; t < 5; ++t) {
    const float a = degrees[t] * 3.14159265f / 180;
    for (int k = 0; k < 12; ++k) {
      float* p = &set->tentacles[t].points[3 * k];
      p[0] = 1.5f * k / 12 * std::cos(a);
      p[1] = 1.5f * k / 12 * std::sin(a);
      p[2] = 0.0f;
    }
  }
  set->draw();
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  auto lit = [&](float wx, float wy) {
    const int x = static_cast<int>((wx + 2) / 4 * kSize), y = static_cast<int>((wy + 2) / 4 * kSize);
    return rgba[(y * kSize + x) * 4] != 0;
  };
  // The lit runs round a circle of radius 1 (none crosses 0 degrees), by
  // the degree at their middle.
  auto litAt = [&](int d) {
    const float a = static_cast<float>(d) * 3.14159265f / 180;
    return lit(std::cos(a), std::sin(a));
  };
  std::vector<float> middles;
  for (int d = 1; d < 360; ++d) {
    if (!litAt(d) || litAt(d - 1)) continue;
    int end = d;
    while (litAt(end + 1)) ++end;
    middles.push_back(0.5f * static_cast<float>(d + end));
  }
  ASSERT_EQ(middles.size(), 5u);
  for (int t = 0; t < 5; ++t) EXPECT_NEAR(middles[t], degrees[t], 3) << t;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (rgba[(y * kSize + x) * 4] == 0) continue;
      const float wx = (x + 0.5f) / kSize * 4 - 2, wy = (y + 0.5f) / kSize * 4 - 2;
      EXPECT_LT(wx * wx + wy * wy, 1.6f * 1.6f) << x << " " << y;
    }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  releaseTackleSet(set);
}

// The tubes are made of quads that are not flat: split into triangles by
// the GL as it sees fit, their outline depended on how many vertices were
// drawn before them (the driver's vertex buffer filling up mid-tube), so a
// frame's tentacles changed with whatever else had been drawn since the
// program started. Drawn as triangles of their own, they come out the same.
TEST_F(EffectDrawTest, TentaclesLookTheSameWhateverWasDrawnBefore) {
  TackleSet* set = createTackleSet(24, 12, 4.0f, 0.6f, 40, 2.0f, 1.2f);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  glRotatef(60.0f, 1.0f, 0.3f, 0.0f);
  auto picture = [&](int verticesBefore) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);  // far outside the view: they only fill the buffer
    for (int i = 0; i < verticesBefore; ++i) glVertex3f(100.0f, 100.0f, static_cast<float>(i % 4));
    glEnd();
    for (int k = 0; k < 3; ++k) {
      glColor4f(0.3f + 0.3f * k, 1.0f - 0.3f * k, 0.5f, 1.0f);
      set->draw();
    }
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  };
  const std::vector<uint8_t> first = picture(0);
  int changed = 0;
  for (int before = 4; before < 4000; before += 36) changed += picture(before) != first ? 1 : 0;
  EXPECT_EQ(changed, 0);
  releaseTackleSet(set);
}

void putU32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }
void putFloat(std::string* out, float v) { out->append(reinterpret_cast<const char*>(&v), 4); }

// Two frames: a triangle over the left half, then one over the right half.
std::string leftRightModel() {
  std::string out;
  putU32(&out, 7485768);
  putU32(&out, 2);
  for (float side : {-1.0f, 1.0f}) {
    putU32(&out, 3);
    putU32(&out, 1);
    // Mirroring x also reverses the winding: the left triangle runs clockwise and the right one
    // counter-clockwise. The fixture leaves face culling off.
    const float xyz[9] = {side * 0.2f, -1.5f, 0, side * 1.8f, -1.5f, 0, side * 1.0f, 1.5f, 0};
    for (float v : xyz) putFloat(&out, v);
    for (int i = 0; i < 6; ++i) putFloat(&out, 0.0f);
    for (uint32_t i : {0u, 1u, 2u}) putU32(&out, i);
  }
  return out;
}

TEST_F(EffectDrawTest, ACharacterModelDrawsTheChosenFrame) {
  writeWholeFile("lr.mdl", leftRightModel());
  AnimCharModel* model = loadAnimCharModel("lr.mdl");
  model->draw();
  // Halfway up, the triangle spans x from -1.4 to -0.6, so this point lies in its middle.
  EXPECT_GT(pixelAt(-1.0f, 0.0f)[0], 240);
  EXPECT_EQ(pixelAt(1.0f, 0.0f)[0], 0);
  // Without clearing, the first frame's pixels would still be there and the check on the left half
  // would fail.
  clear();
  // The fraction and the sign are dropped, leaving 3, and 3 wraps to 1 with two frames.
  model->setFrame(-3.2f);  // frame 1 of 2
  model->draw();
  EXPECT_EQ(pixelAt(-1.0f, 0.0f)[0], 0);
  EXPECT_GT(pixelAt(1.0f, 0.0f)[0], 240);
  EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
  releaseAnimCharModel(model);
}

}  // namespace
