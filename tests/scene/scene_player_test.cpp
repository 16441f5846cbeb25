// SPDX-License-Identifier: GPL-2.0-or-later
// The scene player on scenes written by the tests, on a real context.
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/alloc_tracker.h"
#include "gfx/material.h"
#include "scene/scene_player.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Builds small scenes, saves them as .3ds files, loads them back through PLAYER_3DS and checks the
// player's tables, its draw order, the GL state and single pixels it leaves behind. The fixture
// supplies a context of this size in pixels and the helpers that take a scene from builder to
// picture. Drawing tests go through load and then render, and read the framebuffer or the draw
// list afterwards. Loading errors are caught as exceptions through FatalTrap, so their messages
// can be compared.
constexpr int kSize = 64;

class EngineTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  // No emission: with the default brightness every surface would glow
  // white and lighting could not be seen.
  EngineTest() : gl(kSize, kSize) { g_settings.brightness = 0.0f; }
  // A camera on -y looking at the origin, a cube at the origin.
  void basicScene(SceneBuilder* b, const std::string& material = "Mat") {
    b->material("Mat", {0.8f, 0.8f, 0.8f});
    b->cube("Box", {0, 0, 0}, 2.0f, material);
    b->camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0}, 45.0f);
  }
  // The caller owns the returned player and deletes it inside the test body, while the fixture's
  // context still exists. A failed save is reported but does not stop the load.
  PLAYER_3DS* load(SceneBuilder* b, const std::string& path = "scene.3ds") {
    EXPECT_TRUE(b->save(path));
    return new PLAYER_3DS(path.c_str());
  }
  // Runs one frame in the order the player needs: positions for the given frame, then camera and
  // lights, then drawing. Clearing to black is what lets the tests take a zero brightness as
  // "nothing drawn here".
  void render(PLAYER_3DS* p, float frame = 0) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    p->animate(frame);
    p->setupView();
    p->renderObjects();
  }
  // Sums the three colour bytes of one pixel, so the result runs from 0 to 765. A single row is
  // read, so the default row alignment of glReadPixels adds no padding and three bytes are enough.
  int brightness(int x, int y) {
    unsigned char rgb[3];
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return rgb[0] + rgb[1] + rgb[2];
  }
  // Returns the message with which loading the scene ends, or an empty string when it loads after
  // all, which then fails the caller's comparison. The trap has to be in place before the player
  // is constructed.
  std::string fatalMessageOf(SceneBuilder* b) {
    FatalTrap trap;
    b->save("bad.3ds");
    try {
      PLAYER_3DS p("bad.3ds");
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  }
  // Declared before the context, so the context is torn down first and the directory after it.
  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(EngineTest, ImportBuildsMaterialsLightsObjectsAndCameras) {
  SceneBuilder b;
  basicScene(&b);
  b.omni("Lamp", {0, -5, 5}, {0.5f, 0.5f, 1.0f});
  b.spot("Wide", {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, 120.0f);
  b.spot("Narrow", {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, 30.0f);
  // The scene goes into a subdirectory, which must exist before load saves to it. The .TEX file
  // read further down shows that the texture info lands beside the scene, under the scene's own
  // base name.
  std::system("mkdir -p scenes");
  PLAYER_3DS* p = load(&b, "scenes/a.3ds");
  // One material was written, but two are counted: the placeholder takes index 0 and the scene's
  // own start at 1.
  EXPECT_EQ(p->materialCount, 2);
  EXPECT_EQ(p->findMaterial("Mat"), p->materials[1]);
  EXPECT_EQ(p->findMaterial("__DUMMY_DUMMY__"), p->materials[0]);
  EXPECT_EQ(p->findObject("Box")->material, p->materials[1]);
  EXPECT_EQ(p->activeCamera, p->findCamera("Cam"));
  ASSERT_EQ(p->lightCount, 3);
  const Light* lamp = p->findLight("Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->isSpot, 0);
  // Light values are derived from the colour (0.5, 0.5, 1): ambient blue is a tenth of 1, and
  // specular red fits the fourth power, 0.5^4 = 0.0625, while 1 stays 1.
  EXPECT_NEAR(lamp->ambient[2], 0.1f, 1e-6);
  EXPECT_NEAR(lamp->specular[0], 0.0625f, 1e-6);
  EXPECT_NEAR(lamp->specular[2], 1.0f, 1e-6);
  // GL accepts spot cutoffs from 0 to 90 (or exactly 180), so the hotspot of 120 comes out as 90,
  // while 30 passes unchanged.
  EXPECT_EQ(p->findLight("Wide")->spotCutoff, 90.0f);
  EXPECT_EQ(p->findLight("Narrow")->spotCutoff, 30.0f);
  EXPECT_EQ(p->findLight("Narrow")->spotExponent, 25.0f);
  EXPECT_EQ(p->lights[0], lamp);  // omni lights first
  const std::string texinfo = readWholeFile("scenes/a.TEX");
  EXPECT_NE(texinfo.find("\"<__DUMMY_DUMMY__>\""), std::string::npos);
  EXPECT_NE(texinfo.find("\"<Mat>\""), std::string::npos);
  delete p;
}

TEST_F(EngineTest, ImportedMaterialValues) {
  std::system("mkdir -p DATA");
  // The files' letter case differs from the names in the material below. The texture must still be
  // found, while BaseName and EnviName keep the scene's spelling behind the DATA/ prefix.
  writeSolidBmp24("DATA/WOOD.BMP", 4, 4, 0x996633);
  writeSolidBmp24("DATA/env.bmp", 4, 4, 0x3366FF);
  SceneBuilder b;
  b.material("Wood", {1, 1, 1}, "wood.bmp", 0.25f, false, "ENV.BMP");
  b.material("Glow", {1, 0, 0}, "", 0.0f, true);
  b.cube("Box", {0, 0, 0}, 2.0f, "Wood");
  b.cube("Other", {5, 0, 0}, 2.0f, "Missing");  // names no material: the placeholder
  b.mesh("Bare", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  PLAYER_3DS* p = load(&b);
  const Material* wood = p->findMaterial("Wood");
  EXPECT_STREQ(wood->BaseName, "DATA/wood.bmp");
  EXPECT_EQ(wood->Textured, 1);
  EXPECT_STREQ(wood->EnviName, "DATA/ENV.BMP");
  EXPECT_EQ(wood->EnvMapped, 1);
  // Alpha is the complement of the transparency: 1 - 0.25 = 0.75.
  EXPECT_NEAR(wood->Alpha, 0.75f, 1e-6);
  EXPECT_NE(wood->BaseBind, 0u);
  const Material* glow = p->findMaterial("Glow");
  EXPECT_EQ(glow->DestAlpha, static_cast<unsigned>(GL_ONE_MINUS_SRC_COLOR));
  EXPECT_EQ(glow->opaque, 0);
  EXPECT_EQ(p->findObject("Other")->material, p->materials[0]);
  EXPECT_EQ(p->findObject("Bare")->material, p->materials[0]);
  delete p;
}

TEST_F(EngineTest, CameraImportRules) {
  SceneBuilder b;
  b.material("Mat", {1, 1, 1});
  b.cube("Box", {0, 0, 0}, 2.0f, "Mat");
  // Arguments after the target are fov 45, roll 90, near 0.5 and far 0.25. The near plane is
  // raised to 1. The camera looks along +y, so the quarter roll turns its up vector from +z to -x.
  b.camera("Near", {{0, {0, -10, 0}}}, {0, 0, 0}, 45.0f, 90.0f, 0.5f, 0.25f);
  PLAYER_3DS* p = load(&b);
  const Camera* c = p->findCamera("Near");
  EXPECT_EQ(c->nearPlane, 1.0f);
  EXPECT_EQ(c->farPlane, 0.25f);  // kept as read, even below the near plane
  EXPECT_NEAR(c->up.x, -1.0f, 1e-5);
  EXPECT_NEAR(c->up.z, 0.0f, 1e-5);
  EXPECT_NEAR(c->fov, 45.0f, 0.01f);
  // An unknown name clears the active camera instead of keeping the previous one, and setting up
  // the view without a camera is then fatal.
  p->selectCamera("Nobody");
  EXPECT_EQ(p->activeCamera, nullptr);
  FatalTrap trap;
  try {
    p->setupView();
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Null pointer !");
  }
  delete p;
}

TEST_F(EngineTest, MissingPartsEndWithTheirMessage) {
  SceneBuilder noMaterials;
  noMaterials.cube("Box", {0, 0, 0}, 2.0f, "");
  noMaterials.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  EXPECT_EQ(fatalMessageOf(&noMaterials),
            "PLAYER_3DS::Scene have no materials !\nbad.3ds: give the objects a material in the modeller; --preview "
            "shows the scene without one");
  SceneBuilder noCameras;
  noCameras.material("Mat", {1, 1, 1});
  noCameras.cube("Box", {0, 0, 0}, 2.0f, "Mat");
  EXPECT_EQ(fatalMessageOf(&noCameras),
            "PLAYER_3DS::Scene have no cameras !\nbad.3ds: add a camera to the scene in the modeller (the Blender "
            "add-on writes one); --preview shows the scene without one");
  SceneBuilder noObjects;
  noObjects.material("Mat", {1, 1, 1});
  noObjects.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  EXPECT_EQ(fatalMessageOf(&noObjects), "PLAYER_3DS::Scene have no objects!\nbad.3ds");
  // A chunk starts with a two-byte id and a four-byte length, both little-endian. The letters "no"
  // give 0x6F6E, and the next four bytes give a length far beyond this 18-byte file.
  writeWholeFile("junk.3ds", "not a scene at all");
  FatalTrap trap;
  try {
    PLAYER_3DS p("junk.3ds");
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message,
              "PLAYER_3DS::Error in 3ds loader !\njunk.3ds: bad chunk 0x6F6E at offset 0: chunk length beyond its parent");
  }
}

// Stands in as the draw callback where only the bookkeeping is tested and nothing is rendered.
void drawNothing(GlObject*) {}

TEST_F(EngineTest, AddedObjectsAreFoundAndNamesStayUnique) {
  SceneBuilder b;
  basicScene(&b);
  PLAYER_3DS* p = load(&b);
  Matrix34 world;
  identity34(&world);
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  GlObject* added = p->addObject(p->materials[1], "Knot", world, lo, hi, drawNothing);
  EXPECT_EQ(p->objectCount, 2);
  EXPECT_EQ(p->findObject("Knot"), added);
  // Nothing has been rendered yet, so the draw list is still in the order of adding.
  EXPECT_EQ(p->drawList[1].object, added);
  FatalTrap trap;
  try {
    p->addObject(p->materials[1], "Box", world, lo, hi, drawNothing);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "PLAYER_3DS::Object with this name already exist on scene !");
  }
  delete p;
}

TEST_F(EngineTest, LitCubeIsDrawnWhereTheCameraLooksAndHiddenOrCulledObjectsAreNot) {
  SceneBuilder b;
  basicScene(&b);
  // The camera stands at y = -10 and looks towards +y, so this cube at y = -20 is behind it and
  // must be culled.
  b.cube("Behind", {0, -20, 0}, 2.0f, "Mat");
  b.omni("Lamp", {0, -1, 0}, {1, 1, 1});  // shines from -y, onto the cube's face
  PLAYER_3DS* p = load(&b);
  render(p);
  EXPECT_GT(brightness(kSize / 2, kSize / 2), 100);
  EXPECT_EQ(brightness(1, 1), 0);
  // Entries are matched by object, not by index, because rendering may reorder the list.
  for (int i = 0; i < p->objectCount; ++i)
    EXPECT_EQ(p->drawList[i].visible, p->drawList[i].object == p->findObject("Box") ? 1 : 0);
  p->findObject("Box")->flags = OBJ_HIDDEN;
  render(p);
  EXPECT_EQ(brightness(kSize / 2, kSize / 2), 0);
  delete p;
}

TEST_F(EngineTest, SceneWithoutLightsIsLitFromTheEye) {
  SceneBuilder b;
  basicScene(&b);
  PLAYER_3DS* p = load(&b);
  // No lamp is in the file and the fixture turned emission off, so the brightness must come from
  // light the player supplies itself.
  render(p);
  EXPECT_GT(brightness(kSize / 2, kSize / 2), 100);
  delete p;
}

TEST_F(EngineTest, BlendedObjectsAreDrawnFarToNearAfterOpaqueOnes) {
  SceneBuilder b;
  b.material("Solid", {1, 1, 1});
  b.material("Glass", {1, 1, 1}, "", 0.5f);
  // From the camera at y = -10 the centres are 6, 14 and 18 units away. The cubes are added
  // nearest first, so the expected order can only come from sorting.
  b.cube("Near", {0, -4, 0}, 1.0f, "Glass");
  b.cube("Far", {0, 4, 0}, 1.0f, "Glass");
  b.cube("Wall", {0, 8, 0}, 1.0f, "Solid");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0}, 60.0f);
  PLAYER_3DS* p = load(&b);
  render(p);
  std::string order;
  for (int i = 0; i < p->objectCount; ++i) order += std::string(p->drawList[i].object->name) + " ";
  EXPECT_EQ(order, "Wall Far Near ");
  EXPECT_GT(p->drawList[1].distance, p->drawList[2].distance);
  delete p;
}

TEST_F(EngineTest, OpaqueObjectsAreGroupedByTexture) {
  std::system("mkdir -p DATA");
  for (const char* name : {"DATA/a.bmp", "DATA/b.bmp"}) writeSolidBmp24(name, 4, 4, 0x808080);
  SceneBuilder b;
  b.material("Second", {1, 1, 1}, "b.bmp");  // loaded first: the smaller texture name
  b.material("First", {1, 1, 1}, "a.bmp");
  // The textures alternate in the order of adding, so an unsorted list would fail the check for
  // non-decreasing texture names.
  b.cube("UsesA1", {-3, 0, 0}, 1.0f, "First");
  b.cube("UsesB", {0, 0, 0}, 1.0f, "Second");
  b.cube("UsesA2", {3, 0, 0}, 1.0f, "First");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0}, 60.0f);
  PLAYER_3DS* p = load(&b);
  render(p);
  unsigned last = 0;
  for (int i = 0; i < p->objectCount; ++i) {
    const unsigned texture = p->drawList[i].object->material->BaseBind;
    EXPECT_GE(texture, last) << i;
    last = texture;
  }
  delete p;
}

TEST_F(EngineTest, UnlitObjectsIgnoreTheLightsAndLightingComesBackAfterThem) {
  SceneBuilder b;
  basicScene(&b);
  b.cube("Next", {3, 0, 0}, 1.0f, "Mat");
  b.omni("Behind", {0, 1, 0}, {1, 1, 1});  // lights the far sides only
  PLAYER_3DS* p = load(&b);
  render(p);
  // The lamp is beyond the box, so the face the camera sees gets little light. This dim value is
  // the yardstick for the unlit drawing below.
  const int litFromBehind = brightness(kSize / 2, kSize / 2);
  p->findObject("Box")->flags = OBJ_NOLIGHT;
  render(p);
  EXPECT_GT(brightness(kSize / 2, kSize / 2), litFromBehind + 200);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  delete p;
}

TEST_F(EngineTest, NineLightsOnAnEightLightDriverAndDisabledLightsGiveWayToTheNext) {
  SceneBuilder b;
  basicScene(&b);
  for (int i = 0; i < 9; ++i) b.omni("L" + std::to_string(i), {0, -1, 0}, {0.1f, 0.1f, 0.1f});
  PLAYER_3DS* p = load(&b);
  ASSERT_EQ(gl.driver()->maxLights, 8);
  p->animate(0);
  // Each call returns and clears one recorded error, so the loop empties whatever came before and
  // the next check sees only what setupView raised.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The ninth light is never handed to GL: GL_LIGHT8 does not exist on an
  // eight-light driver, and using it would raise GL_INVALID_ENUM.
  p->setupView();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
  // Nine lights less two leaves seven, which fill GL_LIGHT0 to GL_LIGHT6 without gaps. GL_LIGHT7
  // was on after the first setupView, so the second call has to switch it off explicitly.
  p->findLight("L0")->disabled = 1;
  p->findLight("L3")->disabled = 1;
  p->setupView();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
  EXPECT_FALSE(glIsEnabled(GL_LIGHT7));  // only seven enabled lights remain
  delete p;
}

TEST_F(EngineTest, DestructionReleasesEverything) {
  // Taken with the context already up, so the fixture's own allocations are not counted against
  // the player.
  const int baseline = memoryWasted();
  SceneBuilder b;
  basicScene(&b);
  b.omni("Lamp", {0, -5, 5}, {1, 1, 1});
  delete load(&b);
  EXPECT_EQ(memoryWasted(), baseline);
  EXPECT_EQ(gl.driver()->textureCache, nullptr);
}

}  // namespace
