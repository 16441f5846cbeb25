// SPDX-License-Identifier: GPL-2.0-or-later
// The scene player's shortcuts leave the frame as it was: opaque solid
// meshes drawn without blending, among cut-outs, wire frames and glass that
// keep it. The same frame is drawn with the shortcut and without it (a
// material marked as holding a frame's copy always blends) and read back.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "gfx/material.h"
#include "scene/scene_player.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

std::string texinfoBlock(const std::string& name, const std::string& picture, const std::string& alphaCalc,
                         const std::string& extra = "") {
  std::string text = "{\n\"MatName\" \"<" + name + ">\"\n";
  if (!picture.empty()) text += "\"BaseName\" \"<DATA/" + picture + ">\"\n\"Textured\" \"<1>\"\n\"MipMap\" \"<1>\"\n";
  return text + "\"Repeat\" \"<1>\"\n\"Diffuse\" \"<0.8 0.7 0.6>\"\n\"Alpha\" \"<1>\"\n" +
         "\"SourceAlpha\" \"<GL_SRC_ALPHA>\"\n\"DestAlpha\" \"<GL_ONE_MINUS_SRC_ALPHA>\"\n\"AlphaCalc\" \"<" +
         alphaCalc + ">\"\n" + extra + "}\n";
}

// An 8 x 8 checker of `a` and `b`, magnified so that filtering blends them.
void writeChecker(const std::string& path, uint32_t a, uint32_t b) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(((x + y) & 1) != 0 ? a : b);
  writeBmp24(path, 8, 8, pixels);
}

class UnchangedFrameTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;
  UnchangedFrameTest() : gl(kWidth, kHeight) {}

  // From the back: a solid textured floor and wall, lit untextured boxes and
  // a mat on the floor, a cut-out grid, a decal with alpha of its own and a
  // wire cage in front of them, a pane of glass. The textures load in the
  // order of the materials' names: the floor's first, so that the cage and
  // the decal sort after the solid meshes.
  PLAYER_3DS* loadRoom() {
    std::system("mkdir -p DATA");
    writeChecker("DATA/tiles.bmp", 0xC08040, 0x305080);
    writeChecker("DATA/grid.bmp", 0xFFFFFF, 0x000000);
    std::vector<uint8_t> decal;  // red, its own alpha rising from left to right
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) decal.insert(decal.end(), {255, 40, 40, static_cast<uint8_t>(x * 36)});
    writePng("DATA/decal.png", 8, 8, 4, decal);
    writeWholeFile("room.TEX", texinfoBlock("Base", "tiles.bmp", "TEX_SOLID") +
                                   texinfoBlock("Plain", "", "TEX_SOLID") +
                                   texinfoBlock("Grid", "grid.bmp", "TEX_STENCIL") +
                                   texinfoBlock("Decal", "decal.png", "TEX_SOLID") +
                                   texinfoBlock("Cage", "grid.bmp", "TEX_SOLID", "\"WireFrame\" \"<1>\"\n"));
    SceneBuilder b;
    for (const char* name : {"Base", "Plain", "Grid", "Decal", "Cage"}) b.material(name, {0.8f, 0.7f, 0.6f});
    b.material("Glass", {0.3f, 0.6f, 1.0f}, "", 0.5f);
    const std::vector<float> texels = {0, 0, 4, 0, 4, 4, 0, 4};
    b.mesh("Floor", {-10, -10, -2, 10, -10, -2, 10, 10, -2, -10, 10, -2}, {0, 1, 2, 0, 2, 3}, "Base",
           {{0, {0, 0, 0}}}, texels);
    b.mesh("Wall", {-10, 6, -2, 10, 6, -2, 10, 6, 8, -10, 6, 8}, {0, 2, 1, 0, 3, 2}, "Base", {{0, {0, 0, 0}}},
           texels);
    b.cube("Box", {-3, 2, 0}, 3.0f, "Plain");
    b.cube("Step", {5, 3, -1}, 2.0f, "Plain");  // standing on the floor: its base and the floor tie
    // A mat in the floor's own plane: every pixel of it ties with the floor,
    // and the one drawn first must win.
    b.mesh("Mat", {4, -8, -2, 8, -8, -2, 8, -4, -2, 4, -4, -2}, {0, 1, 2, 0, 2, 3}, "Plain");
    b.mesh("Grid", {-2, -1, -2, 5, -1, -2, 5, -1, 4, -2, -1, 4}, {0, 2, 1, 0, 3, 2}, "Grid", {{0, {0, 0, 0}}},
           {0, 0, 3, 0, 3, 3, 0, 3});
    b.mesh("Decal", {-8, 5, 0, -1, 5, 0, -1, 5, 6, -8, 5, 6}, {0, 2, 1, 0, 3, 2}, "Decal", {{0, {0, 0, 0}}},
           {0, 0, 1, 0, 1, 1, 0, 1});
    b.cube("Cage", {4, 1, 0}, 2.5f, "Cage");
    b.mesh("Pane", {-6, -3, -2, 0, -3, -2, 0, -3, 3, -6, -3, 3}, {0, 2, 1, 0, 3, 2}, "Glass");
    b.camera("Cam", {{0, {2, -16, 6}}}, {0, 2, 0}, 60.0f);
    b.omni("Lamp", {-4, -8, 10}, {1, 1, 1});
    EXPECT_TRUE(b.save("room.3ds"));
    return new PLAYER_3DS("room.3ds");
  }

  std::vector<unsigned char> frame(PLAYER_3DS* p) {
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    p->animate(0);
    p->setupView();
    p->renderObjects();
    std::vector<unsigned char> rgba(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(UnchangedFrameTest, OpaqueMeshesWithoutBlendingGiveTheSameFrame) {
  PLAYER_3DS* p = loadRoom();
  EXPECT_TRUE(p->findMaterial("Base")->drawsFullAlpha());
  EXPECT_TRUE(p->findMaterial("Plain")->drawsFullAlpha());
  for (const char* keeps : {"Grid", "Decal", "Cage", "Glass"}) EXPECT_FALSE(p->findMaterial(keeps)->drawsFullAlpha()) << keeps;
  const std::vector<unsigned char> shortcut = frame(p);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is put back after the opaque meshes";
  for (int i = 1; i < p->materialCount; ++i) p->materials[i]->frameCopy = 1;
  const std::vector<unsigned char> blended = frame(p);
  int differing = 0;
  for (size_t i = 0; i < shortcut.size(); ++i) differing += shortcut[i] != blended[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // The frame shows what it should: not one flat colour.
  int distinct = 0;
  for (size_t i = 4; i < shortcut.size(); i += 4) distinct += shortcut[i] != shortcut[i - 4] ? 1 : 0;
  EXPECT_GT(distinct, 100);
  delete p;
}

// The opaque meshes at the front of the list (floor, wall, boxes, one of
// them standing on the floor, a mat in the floor's plane) drawn last to
// first give the frame they give first to last, cut-outs, wire and glass
// drawn after them as before.
TEST_F(UnchangedFrameTest, OpaqueRunDrawnBackwardsGivesTheSameFrame) {
  PLAYER_3DS* p = loadRoom();
  p->opaqueOrder = PLAYER_3DS::OpaqueOrder::kAsSorted;
  const std::vector<unsigned char> inOrder = frame(p);
  EXPECT_EQ(p->opaqueRunsDrawnBackwards, 0);
  p->opaqueOrder = PLAYER_3DS::OpaqueOrder::kBackwards;
  const std::vector<unsigned char> reordered = frame(p);
  EXPECT_EQ(p->opaqueRunsDrawnBackwards, 1);
  int differing = 0;
  for (size_t i = 0; i < inOrder.size(); ++i) differing += inOrder[i] != reordered[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LESS) << "the depth test is put back";
  delete p;
}

}  // namespace
