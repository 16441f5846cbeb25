// Shadows on a small scene: a floor, a box above it and a spot light off to
// the side, so that the box's shadow falls on the open floor beside it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <string>
#include <vector>

#include "gfx/gldriver.h"
#include "gfx/screenshot.h"
#include "scene/scene_player.h"
#include "scene/shadow.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

TEST(ShadowRulesTest, ModeAndLogLineForEveryCombination) {
  struct Case {
    int combiners, wants16;
    int mode;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On texture_env_combine]"},
      {0, 1, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On texture_env_combine]"},
      {1, 0, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On register_combiners]"},
      {1, 1, kShadowMode16Bit, "\n PROGRAM: -- Using 16bit ShadowMapping [On register_combiners]"},
  };
  for (const Case& c : cases) {
    const int mode = chooseShadowMode(c.combiners, c.wants16);
    EXPECT_EQ(mode, c.mode);
    EXPECT_STREQ(shadowModeLogLine(mode, c.combiners), c.line);
  }
}

TEST(ShadowRulesTest, PolygonOffsetUnitsFollowTheDepthBits) {
  EXPECT_EQ(scaledPolygonOffsetUnits(2, 24, kShadowMode8Bit), 131072);
  EXPECT_EQ(scaledPolygonOffsetUnits(2, 24, kShadowMode16Bit), 512);
  EXPECT_EQ(scaledPolygonOffsetUnits(3, 16, kShadowMode16Bit), 3);
  EXPECT_EQ(scaledPolygonOffsetUnits(1, 8, kShadowMode16Bit), 1 << 24);  // exponent taken modulo 32
}

TEST(ShadowRulesTest, EmitterPlanesAreKeptUsable) {
  struct Case {
    float nearIn, farIn, fovIn, nearOut, farOut, fovOut;
  };
  for (const Case& c : {Case{0.5f, 1, 200, 1, 2, 180}, Case{2, 50, 0.5f, 2, 50, 1}, Case{3, 40, 60, 3, 40, 60}}) {
    float n = c.nearIn, f = c.farIn, v = c.fovIn;
    clampEmitterPlanes(&n, &f, &v);
    EXPECT_EQ(n, c.nearOut);
    EXPECT_EQ(f, c.farOut);
    EXPECT_EQ(v, c.fovOut);
  }
}

constexpr int kSize = 128;

class ShadowSceneTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  ShadowSceneTest() : gl(kSize, kSize) {}
  void SetUp() override {
    g_settings.shadowMapSize = kSize;
    g_settings.brightness = 0.0f;  // no emission: the light alone shapes the picture
    SceneBuilder b;
    b.material("Grey", {0.9f, 0.9f, 0.9f});
    b.mesh("Floor", {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0}, {0, 1, 2, 0, 2, 3}, "Grey");
    b.cube("Box", {0, 0, 2}, 2.0f, "Grey");
    b.cube("Far", {0, 40, 0}, 2.0f, "Grey");  // outside the emitter's view
    b.spot("Sun", {10, 0, 12}, {0, 0, 0}, {1, 1, 1}, 80.0f);
    b.camera("Cam", {{0, {0, -15, 10}}}, {0, 0, 0}, 60.0f, 0, 1, 200);
    ASSERT_TRUE(b.save("shadow.3ds"));
    scene = new PLAYER_3DS("shadow.3ds");
    scene->animate(0);
  }
  void TearDown() override { delete scene; }

  EmitterView sunView() {
    EmitterView view{};
    view.position = scene->findLight("Sun")->position;
    view.target = scene->findLight("Sun")->target;
    view.up = Vector3{0, 0, 1};
    view.nearPlane = 1;
    view.farPlane = 100;
    view.fov = 90;
    view.polygonOffsetUnits = 2;  // two steps of the 8-bit map: no self-shadowing
    return view;
  }
  void draw(bool shadows, float alphaBias = 0.0f) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (shadows) {
      scene->buildShadowMap(sunView());
      glClear(GL_COLOR_BUFFER_BIT);
      scene->selectCamera("Cam");
      scene->renderShadowed(alphaBias);
    } else {
      scene->setupView();
      scene->renderObjects();
    }
  }
  // Brightness of the pixel where a world point lands.
  int at(float x, float y, float z) {
    const Camera& c = *scene->activeCamera;
    GLdouble mv[16], pr[16], wx, wy, wz;
    for (int i = 0; i < 16; ++i) {
      mv[i] = c.modelview.m[i];
      pr[i] = c.projection.m[i];
    }
    const GLint viewport[4] = {0, 0, kSize, kSize};
    gluProject(x, y, z, mv, pr, viewport, &wx, &wy, &wz);
    unsigned char rgb[3];
    glReadPixels(static_cast<int>(wx), static_cast<int>(wy), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return rgb[0] + rgb[1] + rgb[2];
  }

  ScratchDir dir;
  GlTestContext gl;
  PLAYER_3DS* scene = nullptr;
};

// The box's shadow falls around (-2.5, 0, 0); (2.5, -2, 0) is open floor.
TEST_F(ShadowSceneTest, FloorUnderTheShadowIsDarkerAndTheBoxTopIsNot) {
  draw(false);
  writeBackBufferPng(VEXMONT_TEST_OUTPUT_DIR "/unshadowed-scene.png", kSize, kSize);
  const int shadowSpotLit = at(-2.5f, 0, 0);
  const int openLit = at(2.5f, -2, 0);
  const int topLit = at(0, 0, 3);
  draw(true);
  writeBackBufferPng(VEXMONT_TEST_OUTPUT_DIR "/shadowed-scene.png", kSize, kSize);
  EXPECT_GT(shadowSpotLit, 60);
  EXPECT_LT(at(-2.5f, 0, 0), shadowSpotLit / 2);
  EXPECT_NEAR(at(2.5f, -2, 0), openLit, 12);
  EXPECT_NEAR(at(0, 0, 3), topLit, 12);
  EXPECT_NE(readWholeFile("program.log").find("Using 8bit ShadowMapping [On texture_env_combine]"),
            std::string::npos);
}

TEST_F(ShadowSceneTest, FullAlphaBiasDarkensNothing) {
  draw(false);
  const int lit = at(-2.5f, 0, 0);
  draw(true, 1.5f);
  EXPECT_NEAR(at(-2.5f, 0, 0), lit, 12);
}

TEST_F(ShadowSceneTest, FloorThatRefusesShadowsIsNotDarkened) {
  draw(false);
  const int lit = at(-2.5f, 0, 0);
  scene->findObject("Floor")->flags = OBJ_NOSHADOW;
  draw(true);
  EXPECT_NEAR(at(-2.5f, 0, 0), lit, 12);
}

TEST_F(ShadowSceneTest, ObjectsOutsideTheEmittersViewNeitherCastNorReceive) {
  draw(true);
  for (int i = 0; i < scene->objectCount; ++i) {
    if (scene->drawList[i].object == scene->findObject("Far")) {
      EXPECT_EQ(scene->drawList[i].visible, 1);
    }
  }
  scene->buildShadowMap(sunView());
  for (int i = 0; i < scene->objectCount; ++i) {
    if (scene->drawList[i].object == scene->findObject("Far")) {
      EXPECT_EQ(scene->drawList[i].visible, 0);
    }
  }
}

TEST_F(ShadowSceneTest, MapBorderKeepsItsInitialBytes) {
  draw(true);
  std::vector<unsigned char> texels(kSize * kSize);
  glBindTexture(GL_TEXTURE_2D, scene->shadowTexture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
  int innerBelow = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool border = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
      if (border) ASSERT_EQ(texels[y * kSize + x], 0xFF) << x << "," << y;
      else if (texels[y * kSize + x] < 0xFF) ++innerBelow;
    }
  EXPECT_GT(innerBelow, 0);  // the casters are in the map
}

TEST(ShadowSetUpTest, RegisterCombinerDriverLogsItsForm) {
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl(64, 64);
  g_settings.shadowMapSize = 64;
  SceneBuilder b;
  b.material("Grey", {1, 1, 1});
  b.cube("Box", {0, 0, 0}, 2.0f, "Grey");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  ASSERT_TRUE(b.save("s.3ds"));
  // The choice is pure logic on the driver's flag; no combiner call is made
  // while loading, so the flag can stand in for a driver that has them.
  g_driver->hasRegisterCombiners = 1;
  g_settings.shadowMaps16Bit = 1;
  delete new PLAYER_3DS("s.3ds");
  g_settings.shadowMaps16Bit = 0;
  delete new PLAYER_3DS("s.3ds");
  g_driver->hasRegisterCombiners = 0;
  const std::string log = readWholeFile("program.log");
  EXPECT_NE(log.find("Using 16bit ShadowMapping [On register_combiners]"), std::string::npos);
  EXPECT_NE(log.find("Using 8bit ShadowMapping [On register_combiners]"), std::string::npos);
}

}  // namespace
