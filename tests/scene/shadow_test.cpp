// SPDX-License-Identifier: GPL-2.0-or-later
// Shadows on a small scene: a floor, a box above it and a spot light off to
// the side, so that the box's shadow falls on the open floor beside it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "gfx/register_combiners.h"
#include "gfx/screenshot.h"
#include "scene/scene_player.h"
#include "scene/shadow.h"
#include "scene/shadow_reach.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

TEST(ShadowRulesTest, ModeAndLogLineForEveryCombination) {
  struct Case {
    int combiners, wants16;
    bool emulated;
    int mode;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, false, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On texture_env_combine]"},
      {0, 1, false, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On texture_env_combine]"},
      {1, 0, false, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On register_combiners]"},
      {1, 1, false, kShadowMode16Bit, "\n PROGRAM: -- Using 16bit ShadowMapping [On register_combiners]"},
      {1, 0, true, kShadowMode8Bit, "\n PROGRAM: -- Using 8bit ShadowMapping [On fragment_program]"},
      {1, 1, true, kShadowMode16Bit, "\n PROGRAM: -- Using 16bit ShadowMapping [On fragment_program]"},
  };
  for (const Case& c : cases) {
    const int mode = chooseShadowMode(c.combiners, c.wants16);
    EXPECT_EQ(mode, c.mode);
    EXPECT_STREQ(shadowModeLogLine(mode, c.combiners, c.emulated), c.line);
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

// The three forms on this machine: 8-bit on texture_env_combine (what runs
// when the driver has no kind of combiners), and the 8-bit and 16-bit forms
// on combiners, here emulated with a fragment program.
struct ShadowForm {
  const char* name;
  const char* hidden;  // extensions made to look absent
  int wants16;         // the "16bit ShadowMapps" setting
  int mode;
  const char* logLine;
};

void PrintTo(const ShadowForm& f, std::ostream* os) { *os << f.name; }

const ShadowForm kForms[] = {
    // The 16-bit setting asks for what this driver cannot give: 8-bit it is.
    {"EnvCombine8Bit", "GL_NV_register_combiners GL_ARB_fragment_program", 1, kShadowMode8Bit,
     "Using 8bit ShadowMapping [On texture_env_combine]"},
    {"Combiners8Bit", "", 0, kShadowMode8Bit, "Using 8bit ShadowMapping [On fragment_program]"},
    {"Combiners16Bit", "", 1, kShadowMode16Bit, "Using 16bit ShadowMapping [On fragment_program]"},
};

EmitterView emitterFrom(PLAYER_3DS* scene, const char* light, float nearPlane, float farPlane, float fov,
                        int offsetUnits) {
  EmitterView view{};
  view.position = scene->findLight(light)->position;
  view.target = scene->findLight(light)->target;
  view.up = Vector3{0, 0, 1};
  view.nearPlane = nearPlane;
  view.farPlane = farPlane;
  view.fov = fov;
  view.polygonOffsetUnits = offsetUnits;
  return view;
}

// A frame as the layer draws it: depth from the emitter, then the scene
// through the camera "Cam" with shadows.
void drawShadowed(PLAYER_3DS* scene, const EmitterView& emitter, float alphaBias, const char* camera = "Cam") {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  scene->buildShadowMap(emitter);
  glClear(GL_COLOR_BUFFER_BIT);
  scene->selectCamera(camera);
  scene->renderShadowed(alphaBias);
}

// A floor, a box above it and a spot light off to the side, so that the
// box's shadow falls around (-2.5, 0, 0); (2.5, -2, 0) is open floor.
void smallRoom(SceneBuilder* b) {
  b->material("Grey", {0.9f, 0.9f, 0.9f});
  b->mesh("Floor", {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0}, {0, 1, 2, 0, 2, 3}, "Grey");
  b->cube("Box", {0, 0, 2}, 2.0f, "Grey");
  b->cube("Far", {0, 40, 0}, 2.0f, "Grey");  // outside the emitter's view
  b->spot("Sun", {10, 0, 12}, {0, 0, 0}, {1, 1, 1}, 80.0f);
  b->camera("Cam", {{0, {0, -15, 10}}}, {0, 0, 0}, 60.0f, 0, 1, 200);
}

// A room lit by a spot: tests place the floor, box and light, the camera
// and emitter views, and read brightness back at world points.
class ShadowRoomTest : public ::testing::TestWithParam<ShadowForm> {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  ScratchDir dir;
  const bool formChosen = chooseForm();
  GlTestContext gl{kSize, kSize};
  PLAYER_3DS* scene = nullptr;
  EmitterView emitter{};

  bool chooseForm() {
    hideGlExtensions(GetParam().hidden);
    g_settings.shadowMaps16Bit = GetParam().wants16;
    g_settings.shadowMapSize = kSize;
    g_settings.brightness = 0.0f;  // no emission: the light alone shapes the picture
    return true;
  }
  void TearDown() override { delete scene; }
  void load(SceneBuilder* b) {
    ASSERT_TRUE(b->save("room.3ds"));
    scene = new PLAYER_3DS("room.3ds");
    scene->animate(0);
    ASSERT_EQ(scene->shadowMode, GetParam().mode);
  }
  // Emitter view from the named light.
  void emitFrom(const char* light, float nearPlane, float farPlane, float fov, int offsetUnits) {
    emitter = emitterFrom(scene, light, nearPlane, farPlane, fov, offsetUnits);
  }
  void draw(bool shadows, float alphaBias = 0.0f) {
    if (shadows) {
      drawShadowed(scene, emitter, alphaBias);
    } else {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      scene->setupView();
      scene->renderObjects();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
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
  // The stored depths in steps of the form's precision: 0..255 or 0..65535.
  std::vector<int> storedDepths() {
    std::vector<unsigned char> bytes(2 * kSize * kSize);
    glBindTexture(GL_TEXTURE_2D, scene->shadowTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const bool wide = scene->shadowMode == kShadowMode16Bit;
    glGetTexImage(GL_TEXTURE_2D, 0, wide ? GL_LUMINANCE_ALPHA : GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<int> depths(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i) depths[i] = wide ? bytes[2 * i] + 256 * bytes[2 * i + 1] : bytes[i];
    return depths;
  }
};

class ShadowFormTest : public ShadowRoomTest {
 protected:
  void SetUp() override {
    SceneBuilder b;
    smallRoom(&b);
    load(&b);
    emitFrom("Sun", 1, 100, 90, 2);  // two steps of offset: no self-shadowing
  }
};

TEST_P(ShadowFormTest, FloorUnderTheShadowIsDarkerAndTheBoxTopIsNot) {
  draw(false);
  writeBackBufferPng(VEXMONT_TEST_OUTPUT_DIR "/unshadowed-scene.png", kSize, kSize);
  const int shadowSpotLit = at(-2.5f, 0, 0);
  const int openLit = at(2.5f, -2, 0);
  const int topLit = at(0, 0, 3);
  draw(true);
  writeBackBufferPng((std::string(VEXMONT_TEST_OUTPUT_DIR "/shadowed-scene-") + GetParam().name + ".png").c_str(),
                     kSize, kSize);
  EXPECT_GT(shadowSpotLit, 60);
  EXPECT_LT(at(-2.5f, 0, 0), shadowSpotLit / 2);
  EXPECT_NEAR(at(2.5f, -2, 0), openLit, 12);
  EXPECT_NEAR(at(0, 0, 3), topLit, 12);
  EXPECT_NE(readWholeFile("program.log").find(GetParam().logLine), std::string::npos);
}

// The bias is how much nearer the emitter must see something before a
// surface counts as shadowed: the floor lies well behind the box as the
// emitter sees them, so a small bias keeps the shadow and a bias past the
// gap (or the largest, 1) removes it.
TEST_P(ShadowFormTest, AlphaBiasAboveTheCasterGapDarkensNothing) {
  emitFrom("Sun", 5, 40, 90, 2);
  draw(false);
  const int lit = at(-2.5f, 0, 0);
  const int openLit = at(2.5f, -2, 0);
  struct Case {
    float bias;
    bool shadowed;
  };
  for (const Case& c : {Case{0.03f, true}, Case{0.25f, false}, Case{1.5f, false}}) {
    draw(true, c.bias);
    if (c.shadowed)
      EXPECT_LT(at(-2.5f, 0, 0), lit / 2) << c.bias;
    else
      EXPECT_NEAR(at(-2.5f, 0, 0), lit, 12) << c.bias;
    EXPECT_NEAR(at(2.5f, -2, 0), openLit, 12) << c.bias;
  }
}

// A mat a unit above the floor shades the floor beside it a few depth
// steps behind: shadowed without bias, lit once the bias covers the gap.
// The 16-bit form must not let the low bytes decide such near misses.
TEST_P(ShadowFormTest, ShadowNearerThanTheBiasLeavesTheFloorLit) {
  SceneBuilder b;
  smallRoom(&b);
  b.mesh("Mat", {2, -7, 1, 5, -7, 1, 5, -4, 1, 2, -4, 1}, {0, 1, 2, 0, 2, 3}, "Grey");
  delete scene;
  load(&b);
  emitFrom("Sun", 5, 40, 90, 2);
  draw(false);
  const int lit = at(1.6f, -5.5f, 0);
  draw(true, 0.0f);
  EXPECT_LT(at(1.6f, -5.5f, 0), lit / 2);
  draw(true, 0.05f);
  EXPECT_NEAR(at(1.6f, -5.5f, 0), lit, 12);
  int darkened = 0;  // anywhere on the floor below and beside the mat
  for (float x = 0.5f; x < 6; x += 0.25f)
    for (float y = -8; y < -3; y += 0.25f)
      if (at(x, y, 0) < lit / 2) ++darkened;
  EXPECT_EQ(darkened, 0);
}

TEST_P(ShadowFormTest, FloorThatRefusesShadowsIsNotDarkened) {
  draw(false);
  const int lit = at(-2.5f, 0, 0);
  scene->findObject("Floor")->flags = OBJ_NOSHADOW;
  draw(true);
  EXPECT_NEAR(at(-2.5f, 0, 0), lit, 12);
}

// DepthSlopeBias pushes the stored depth back by that many steps of the
// form's own precision, whatever the depth buffer's: polygon-offset units
// scaled to the map. GL leaves the size of one unit to the driver, between
// one and two steps of the depth buffer (llvmpipe takes two).
TEST_P(ShadowFormTest, DepthSlopeBiasPushesStoredDepthBackByMapSteps) {
  emitFrom("Sun", 1, 100, 90, 0);
  draw(true);
  const std::vector<int> plain = storedDepths();
  emitFrom("Sun", 1, 100, 90, 3);
  draw(true);
  const std::vector<int> offset = storedDepths();
  const int far = GetParam().mode == kShadowMode16Bit ? 0xFFFF : 0xFF;
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < plain.size(); ++i)
    if (plain[i] < far - 8) {
      sum += offset[i] - plain[i];
      ++n;
    }
  ASSERT_GT(n, 100);
  EXPECT_GE(sum / n, 2.5);
  EXPECT_LE(sum / n, 6.5);
}

TEST_P(ShadowFormTest, ObjectsOutsideTheEmittersViewNeitherCastNorReceive) {
  draw(true);
  for (int i = 0; i < scene->objectCount; ++i) {
    if (scene->drawList[i].object == scene->findObject("Far")) {
      EXPECT_EQ(scene->drawList[i].visible, 1);
    }
  }
  scene->buildShadowMap(emitter);
  for (int i = 0; i < scene->objectCount; ++i) {
    if (scene->drawList[i].object == scene->findObject("Far")) {
      EXPECT_EQ(scene->drawList[i].visible, 0);
    }
  }
}

TEST_P(ShadowFormTest, MapBorderKeepsItsInitialBytes) {
  draw(true);
  const std::vector<int> depths = storedDepths();
  const int far = GetParam().mode == kShadowMode16Bit ? 0xFFFF : 0xFF;
  int innerBelow = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool border = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
      if (border)
        ASSERT_EQ(depths[y * kSize + x], far) << x << "," << y;
      else if (depths[y * kSize + x] < far)
        ++innerBelow;
    }
  EXPECT_GT(innerBelow, 0);  // the casters are in the map
}

// The shadow pass draws each receiver only where the map says it can be
// darkened. Leaving the rest out must not change a pixel: near misses
// under the mat, self-shadowing without offset or bias, biases on both
// sides of the gaps, a tight and a loose emitter range, and a camera low
// over the floor whose view cuts the floor's bounds at its near plane.
TEST_P(ShadowFormTest, BoundedReceiversDrawTheSamePicture) {
  SceneBuilder b;
  smallRoom(&b);
  b.mesh("Mat", {2, -7, 1, 5, -7, 1, 5, -4, 1, 2, -4, 1}, {0, 1, 2, 0, 2, 3}, "Grey");
  b.cube("Crate", {-5, 4, 0.5f}, 1.0f, "Grey");
  b.camera("Low", {{0, {0, -6, 0.6f}}}, {-1, 2, 0}, 80.0f, 0, 0.5f, 200);
  delete scene;
  load(&b);
  struct Case {
    float nearPlane, farPlane, fov;
    int offsetUnits;
    float bias;
    const char* camera;
  };
  const Case cases[] = {
      {1, 100, 90, 2, 0.0f, "Cam"}, {1, 100, 90, 2, 0.02f, "Cam"}, {1, 100, 90, 0, 0.0f, "Cam"},
      {5, 40, 90, 2, 0.0f, "Cam"},  {5, 40, 90, 2, 0.05f, "Cam"},  {5, 40, 90, 2, 0.3f, "Cam"},
      {5, 40, 40, 2, 0.02f, "Cam"}, {5, 40, 40, 2, 0.05f, "Cam"},  {5, 40, 40, 0, 0.0f, "Cam"},
      {1, 100, 90, 2, 0.0f, "Low"}, {5, 40, 90, 0, 0.0f, "Low"},   {5, 40, 40, 2, 0.02f, "Low"},
  };
  auto frame = [] {
    std::vector<unsigned char> pixels(4 * kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  int floorsBounded = 0, receiversLeftOut = 0;
  for (const Case& c : cases) {
    emitFrom("Sun", c.nearPlane, c.farPlane, c.fov, c.offsetUnits);
    scene->boundShadowReceivers = false;
    drawShadowed(scene, emitter, c.bias, c.camera);
    const std::vector<unsigned char> whole = frame();
    scene->boundShadowReceivers = true;
    drawShadowed(scene, emitter, c.bias, c.camera);
    const std::vector<unsigned char> bounded = frame();
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != bounded[i];
    EXPECT_EQ(differing, 0) << "near " << c.nearPlane << " far " << c.farPlane << " fov " << c.fov << " offset " << c.offsetUnits
                            << " bias " << c.bias << " camera " << c.camera;
    for (int i = 0; i < scene->objectCount; ++i) {
      const DrawEntry& e = scene->drawList[i];
      if (e.shadowReach == ShadowReach::kNowhere) ++receiversLeftOut;
      if (e.object != scene->findObject("Floor") || e.shadowReach != ShadowReach::kInBoxes) continue;
      long area = 0;
      for (int k = 0; k < e.shadowBoxCount; ++k) {
        const ViewportBox& box = scene->shadowBoxes[e.shadowBoxFirst + k];
        area += static_cast<long>(box.width) * box.height;
      }
      if (area < kSize * kSize / 2) ++floorsBounded;
    }
  }
  // The bounds left something out, or the comparison proves nothing.
  EXPECT_GE(floorsBounded, 2);
  EXPECT_GE(receiversLeftOut, 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Forms, ShadowFormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// An emitter with near 10 and far 1000 (a wide room): a box 250 units from
// the spot floats 40 units above the floor. The emitter sees them less than
// two 8-bit depth steps apart, which the usual offset of two steps covers,
// but hundreds of 16-bit steps apart.
class ShadowWideRangeTest : public ShadowRoomTest {
 protected:
  void SetUp() override {
    SceneBuilder b;
    b.material("Grey", {0.9f, 0.9f, 0.9f});
    b.mesh("Floor", {-100, -100, 10, 100, -100, 10, 100, 100, 10, -100, 100, 10}, {0, 1, 2, 0, 2, 3}, "Grey");
    b.cube("Box", {0, 0, 45}, 10.0f, "Grey");
    b.spot("Sun", {0, 0, 300}, {10, 0, 0}, {1, 1, 1}, 40.0f);
    b.camera("Cam", {{0, {0, -50, 80}}}, {0, 0, 10}, 60.0f, 0, 1, 1000);
    load(&b);
    emitFrom("Sun", 10, 1000, 30, 2);
  }
};

TEST_P(ShadowWideRangeTest, OnlyTheSixteenBitFormResolvesTheShadow) {
  draw(false);
  const int lit = at(0, 2, 10);
  const int openLit = at(30, 0, 10);
  const int topLit = at(0, 0, 50);
  draw(true);
  writeBackBufferPng((std::string(VEXMONT_TEST_OUTPUT_DIR "/wide-range-") + GetParam().name + ".png").c_str(), kSize,
                     kSize);
  EXPECT_GT(lit, 60);
  if (GetParam().mode == kShadowMode16Bit) {
    EXPECT_LT(at(0, 2, 10), lit / 2);
    EXPECT_LT(at(2, -2, 10), lit / 2);
  } else {
    EXPECT_NEAR(at(0, 2, 10), lit, 12);
  }
  EXPECT_NEAR(at(30, 0, 10), openLit, 12);
  EXPECT_NEAR(at(0, 0, 50), topLit, 12);
}

INSTANTIATE_TEST_SUITE_P(Forms, ShadowWideRangeTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the driver has combiners the 8-bit form runs on them; the picture
// stays what texture_env_combine drew.
TEST(ShadowEightBitFormsTest, CombinersDrawWhatEnvCombineDrew) {
  std::vector<unsigned char> pictures[2];
  const char* hidden[2] = {"GL_NV_register_combiners GL_ARB_fragment_program", ""};
  for (int i = 0; i < 2; ++i) {
    ProcessStateGuard state;
    ScratchDir dir;
    hideGlExtensions(hidden[i]);
    g_settings.shadowMaps16Bit = 0;
    g_settings.shadowMapSize = kSize;
    g_settings.brightness = 0.0f;
    GlTestContext gl(kSize, kSize);
    EXPECT_EQ(g_driver->hasRegisterCombiners, i);
    SceneBuilder b;
    smallRoom(&b);
    ASSERT_TRUE(b.save("room.3ds"));
    PLAYER_3DS* scene = new PLAYER_3DS("room.3ds");
    scene->animate(0);
    drawShadowed(scene, emitterFrom(scene, "Sun", 1, 100, 90, 2), 0.0f);
    pictures[i].resize(kSize * kSize * 3);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pictures[i].data());
    delete scene;
  }
  int differing = 0;
  for (size_t p = 0; p < pictures[0].size(); ++p)
    if (std::abs(pictures[0][p] - pictures[1][p]) > 8) ++differing;
  EXPECT_LE(differing, 12);  // a few pixels of rounding at most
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
  // The choice is pure logic on the driver's flags; no combiner call is
  // made while loading, so they can stand in for a driver with native ones.
  const CombinerBackend emulated = combinerBackend();
  useCombinerBackend(CombinerBackend::kNative);
  g_driver->hasRegisterCombiners = 1;
  g_settings.shadowMaps16Bit = 1;
  delete new PLAYER_3DS("s.3ds");
  g_settings.shadowMaps16Bit = 0;
  delete new PLAYER_3DS("s.3ds");
  useCombinerBackend(emulated);
  const std::string log = readWholeFile("program.log");
  EXPECT_NE(log.find("Using 16bit ShadowMapping [On register_combiners]"), std::string::npos);
  EXPECT_NE(log.find("Using 8bit ShadowMapping [On register_combiners]"), std::string::npos);
}

}  // namespace
