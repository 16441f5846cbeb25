// SPDX-License-Identifier: GPL-2.0-or-later
// The sample show's six scenes. Units: the floor of each is about 80 units
// across; frames at 33 per second; every loop closes on itself so that the
// scripts' frame loops show no jump.
#include <cmath>

#include "demogen/demogen.h"
#include "demogen/scene3ds.h"
#include "demogen/show_local.h"
#include "demogen/show_text.h"

namespace demogen {
namespace {

// Builds six 3D scenes in code and saves each as a .3ds file with a texinfo file of the same base
// name beside it. Each writer fills its own Scene3ds with materials, meshes, lights and cameras,
// describes the materials again as TexSpecs, and passes both to saveScene. Meshes find materials
// by name, so a name must agree in the material, its meshes and its TexSpec. The writers share
// only the small helpers for key tracks and default descriptions, so none depends on another
// having run.
constexpr float kPi = 3.14159265358979f;

// Keys around a circle, `count` of them over `frames`, closing the loop.
Keys<V3> circleKeys(V3 centre, float radius, float height, int frames, int count, float phase = 0.0f) {
  Keys<V3> keys;
  // The bound is inclusive: count + 1 keys, the last a full circle on, so it lands where the first
  // one is. 900 frames and a count of 4 give keys at 0, 225, 450, 675 and 900. A count of 0 would
  // divide by zero.
  for (int i = 0; i <= count; ++i) {
    const float a = phase + 2 * kPi * i / count;
    keys.emplace_back(frames * i / count, V3{centre[0] + radius * std::cos(a), centre[1] + radius * std::sin(a), height});
  }
  return keys;
}

// A steady spin about z: a quarter turn every frames/4.
Keys<Turn> spinKeys(int frames, V3 axis = {0, 0, 1}, int turns = 1) {
  Keys<Turn> keys{{0, Turn{axis, 0.0f}}};
  // Each key holds the turn since the key before it, as 3DS rotation tracks do, so four equal
  // quarters make one full circle. Frames round down: 450 frames give keys at 112, 225, 337 and
  // 450.
  for (int i = 1; i <= 4 * turns; ++i) keys.emplace_back(frames * i / (4 * turns), Turn{axis, kPi / 2});
  return keys;
}

TexSpec texture(const std::string& name, const std::string& picture) {
  TexSpec t;
  t.name = name;
  t.base = "DATA/" + picture;
  return t;
}

MaterialSpec material(const std::string& name, const std::string& picture, V3 diffuse = {0.8f, 0.8f, 0.8f}) {
  MaterialSpec m;
  m.name = name;
  m.texture = picture;
  m.diffuse = diffuse;
  return m;
}

MaterialSpec additive(const std::string& name, const std::string& picture) {
  MaterialSpec m = material(name, picture);
  m.additive = true;
  return m;
}

void saveScene(Scene3ds* scene, const std::string& root, const std::string& name, const std::vector<TexSpec>& tex) {
  scene->save(root + "/scenes/" + name + ".3ds");
  writeTextFile(root + "/scenes/" + name + ".TEX", sceneTexinfo(tex));
}

}  // namespace

void writeHallScene(const std::string& root) {
  Scene3ds s(900);
  for (const MaterialSpec& m : {material("Floor", "TILES.BMP"), material("Stone", "ROCK.JPG"),
                                material("Metal", "METAL.PNG"), material("Chrome", "METAL.PNG"),
                                material("Sign", "GRID.GIF"), additive("Halo", "GLOW.PNG"),
                                material("Skin", "KNOT.PNG")})
    s.material(m);
  s.mesh("Floor", gridMesh({0, 0, 0}, 90, 90, 6, 6), "Floor");
  const V3 corners[4] = {{-18, -18, 0}, {18, -18, 0}, {18, 18, 0}, {-18, 18, 0}};
  for (int i = 0; i < 4; ++i)
    s.mesh("Pillar" + std::to_string(i + 1), cylinderMesh(corners[i], 2.5f, 24, 12, 2), "Stone");
  // The box is built around its own origin so that it spins in place; the position key lifts it by
  // half its height to stand on the floor.
  s.mesh("Crate", boxMesh({0, 0, 0}, {7, 7, 7}), "Metal", {{0, {0, 0, 3.5f}}}, spinKeys(900));
  s.mesh("Sign", wallMesh({0, 25, 12}, 20, 10, 2), "Sign");
  s.mesh("Halo", wallMesh({0, 24, 12}, 26, 16, 1), "Halo");
  // An orb circling on a rig: the rig turns, the orb rides on it.
  s.dummy("Rig", {{0, {0, 0, 0}}}, spinKeys(450, {0, 0, 1}, 1));
  // The position is relative to the rig, so 12 becomes the radius of the orbit and 9 its height.
  s.mesh("Orb", sphereMesh({0, 0, 0}, {2.5f, 2.5f, 2.5f}, 10, 16), "Chrome", {{0, {12, 0, 9}}}, {}, {}, "Rig");
  // A blob breathing between two shapes of one topology.
  s.mesh("Blob", sphereMesh({0, 0, 0}, {3, 3, 3}, 10, 16), "Skin", {{0, {-10, -12, 4}}});
  s.mesh("BlobA", sphereMesh({0, 0, 0}, {3, 3, 3}, 10, 16), "Skin", {{0, {-10, -12, 4}}});
  s.mesh("BlobB", sphereMesh({0, 0, 0}, {4.5f, 4.5f, 1.6f}, 10, 16), "Skin", {{0, {-10, -12, 4}}});
  // Targets are found by mesh name. Six steps of 150 frames, an even number, bring the shape back
  // to BlobA at frame 900; an odd number would end on BlobB and jump.
  s.morph("Blob", {{0, "BlobA"}, {150, "BlobB"}, {300, "BlobA"}, {450, "BlobB"}, {600, "BlobA"}, {750, "BlobB"},
                   {900, "BlobA"}});
  s.spot("Spot01", circleKeys({0, 0, 0}, 25, 45, 900, 4), {{0, {0, 0, 0}}},
         {{0, {1.0f, 0.9f, 0.7f}}, {450, {0.7f, 0.8f, 1.0f}}, {900, {1.0f, 0.9f, 0.7f}}},
         {{0, 35.0f}, {450, 50.0f}, {900, 35.0f}});
  s.omni("Omni01", circleKeys({0, 0, 0}, 14, 14, 900, 6, 1.0f), {{0, {1.0f, 0.8f, 0.5f}}});
  // All four tracks repeat their first value at frame 900, so a change to one end must be made at
  // the other too.
  s.camera("Camera01", {{0, {0, -70, 28}}, {300, {55, -45, 18}}, {600, {50, 30, 30}}, {900, {0, -70, 28}}},
           {{0, {0, 0, 6}}, {300, {0, 0, 4}}, {600, {-5, 0, 8}}, {900, {0, 0, 6}}},
           {{0, 50.0f}, {450, 38.0f}, {900, 50.0f}}, {{0, 0.0f}, {300, 6.0f}, {600, -4.0f}, {900, 0.0f}});
  s.camera("Camera02", {{0, {0, -35, 60}}}, {{0, {0, 0, 0}}}, {{0, 60.0f}});

  TexSpec sign = texture("Sign", "GRID.GIF");
  sign.alphaCalc = "TEX_STENCIL";
  TexSpec halo = texture("Halo", "GLOW.PNG");
  // With the default source factor GL_SRC_ALPHA, this adds the picture to what is already drawn,
  // so the halo can only brighten.
  halo.dest = "GL_ONE";
  halo.mipMap = false;
  TexSpec chrome = texture("Chrome", "METAL.PNG");
  // Chrome uses the same picture as Metal but is a material of its own, so that the sphere map
  // reaches the orb and not the crate.
  chrome.environment = "DATA/ENV.JPG";
  TexSpec skin = texture("Skin", "KNOT.PNG");
  // Without this flag texinfoBlock leaves out all the movement values, deltaTrans included.
  skin.animated = true;  // stripes drifting over the blob
  skin.deltaTrans = {0.002f, 0.001f, 0};
  saveScene(&s, root, "hall",
            {texture("Floor", "TILES.BMP"), texture("Stone", "ROCK.JPG"), texture("Metal", "METAL.PNG"), chrome,
             sign, halo, skin});
}

void writeIslandScene(const std::string& root) {
  Scene3ds s(1200);
  for (const MaterialSpec& m : {material("Rock", "ROCK.JPG"), material("Water", "WATER.JPG")}) s.material(m);
  s.mesh("Water", gridMesh({0, 0, 0}, 400, 400, 8, 16), "Water");
  s.mesh("Island", sphereMesh({0, 0, -4}, {30, 30, 12}, 8, 20), "Rock");
  // The island's centre lies 4 below the water and its half height is 12, so its top is at 8.
  // Starting the column at 4 sinks its foot into the rock and leaves no gap.
  s.mesh("Column", cylinderMesh({0, 0, 4}, 3, 30, 10, 2), "Rock");
  s.spot("Spot01", {{0, {60, -60, 120}}}, {{0, {0, 0, 0}}}, {{0, {1, 1, 0.9f}}}, {{0, 40.0f}});
  s.omni("Sun", {{0, {-100, 80, 150}}}, {{0, {1, 0.9f, 0.7f}}});
  // The phase starts this circle at (0, -150), while Camera02 starts at (0, 90), so at any one
  // frame the two look from opposite sides. The water reaches 200 from the middle, so a radius of
  // 150 stays above it.
  s.camera("Camera01", circleKeys({0, 0, 0}, 150, 45, 1200, 8, -kPi / 2), {{0, {0, 0, 30}}}, {{0, 55.0f}});
  // A low camera skimming the water, rolling a little as it turns.
  s.camera("Camera02", circleKeys({0, 0, 0}, 90, 8, 1200, 8, kPi / 2), {{0, {0, 0, 40}}}, {{0, 60.0f}, {600, 45.0f}, {1200, 60.0f}},
           {{0, -5.0f}, {600, 5.0f}, {1200, -5.0f}});
  TexSpec water = texture("Water", "WATER.JPG");
  water.animated = true;  // the water drifts and slowly turns
  water.deltaTrans = {0.004f, 0.002f, 0};
  water.deltaRotAxis = {0, 0, 1};
  water.deltaRotAngle = 0.0005f;
  saveScene(&s, root, "island", {texture("Rock", "ROCK.JPG"), water});
}

void writeRoomScene(const std::string& root) {
  Scene3ds s(900);
  for (const MaterialSpec& m :
       {material("Walls", "TILES.BMP"), material("Frame", "METAL.PNG"), material("Screen", "SCREEN.BMP")})
    s.material(m);
  s.mesh("Floor", gridMesh({0, 0, 0}, 80, 80, 4, 4), "Walls");
  s.mesh("BackWall", wallMesh({0, 30, 20}, 80, 40, 4), "Walls");
  // One unit deep around y = 29, so its front face is at 28.5, 0.7 behind the screen. It is 4
  // units larger than the screen each way, which leaves a border of 2.
  s.mesh("ScreenFrame", boxMesh({0, 29, 20}, {36, 1, 24}), "Frame");
  // The screen faces the room (-y), far enough in front of its frame that
  // the depth buffer keeps them apart.
  // A rendered-in picture lies bottom row first, a loaded picture top row
  // first: the screen's mapping is flipped so that the layer stands upright.
  MeshData screen = wallMesh({0, 27.8f, 20}, 32, 20, 1);
  // Texels are stored as u, v pairs, so starting at 1 in steps of 2 changes v alone: 0 becomes 1
  // and 0.25 becomes 0.75.
  for (size_t i = 1; i < screen.texels.size(); i += 2) screen.texels[i] = 1.0f - screen.texels[i];
  s.mesh("Screen", screen, "Screen");
  s.mesh("Stand", boxMesh({0, 27, 4}, {10, 4, 8}), "Frame");
  s.spot("Spot01", {{0, {-30, -40, 60}}}, {{0, {0, 20, 10}}}, {{0, {1, 1, 1}}}, {{0, 50.0f}});
  s.omni("Omni01", {{0, {20, -30, 40}}}, {{0, {0.6f, 0.6f, 0.8f}}});
  s.camera("Camera01", {{0, {-25, -45, 22}}, {450, {25, -40, 26}}, {900, {-25, -45, 22}}},
           {{0, {0, 28, 20}}}, {{0, 55.0f}, {450, 45.0f}, {900, 55.0f}});
  s.camera("Camera02", {{0, {0, -20, 20}}, {900, {0, -12, 20}}}, {{0, {0, 28, 20}}}, {{0, 60.0f}});
  TexSpec screenTexture = texture("Screen", "SCREEN.BMP");
  screenTexture.mipMap = false;  // redrawn every frame: no mipmaps to keep up to date
  saveScene(&s, root, "room", {texture("Walls", "TILES.BMP"), texture("Frame", "METAL.PNG"), screenTexture});
}

void writeStageScene(const std::string& root) {
  Scene3ds s(600);
  s.material(material("Boards", "TILES.BMP", {0.4f, 0.4f, 0.5f}));
  s.mesh("Stage", cylinderMesh({0, 0, -2}, 40, 2, 24, 4), "Boards");
  s.spot("Spot01", {{0, {0, -30, 70}}}, {{0, {0, 0, 0}}}, {{0, {0.6f, 0.7f, 1}}}, {{0, 45.0f}});
  s.omni("Omni01", circleKeys({0, 0, 0}, 20, 25, 600, 4), {{0, {1, 0.5f, 0.3f}}});
  s.camera("Camera01", circleKeys({0, 0, 0}, 55, 26, 600, 6, -kPi / 2), {{0, {0, 0, 16}}}, {{0, 50.0f}});
  s.camera("Camera02", {{0, {0, -35, 60}}}, {{0, {0, 0, 12}}, {600, {0, 0, 20}}}, {{0, 55.0f}});
  TexSpec boards = texture("Boards", "TILES.BMP");
  // Repeats the diffuse colour given to the material above. The .3ds and the texinfo file each
  // carry it, so change both together.
  boards.diffuse = {0.4f, 0.4f, 0.5f};
  saveScene(&s, root, "stage", {boards});
}

void writeGardenScene(const std::string& root) {
  Scene3ds s(900);
  for (const MaterialSpec& m : {material("Ground", "ROCK.JPG"), material("Leaf", "LEAF.GIF"),
                                material("Fire", "FIRE01.PNG"), material("Wire", "")})
    s.material(m);
  s.mesh("Ground", gridMesh({0, 0, 0}, 120, 120, 6, 8), "Ground");
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * i / 8;
    // Eight leaves on a circle of radius 30, 45 degrees apart; leaf 2 stands at (0, 30). The
    // centre height of 6 is half of 12, which puts the lower edge on the ground.
    s.mesh("Leaf" + std::to_string(i), wallMesh({30 * std::cos(a), 30 * std::sin(a), 6}, 10, 12, 1), "Leaf");
  }
  s.mesh("Fire", wallMesh({0, -20, 6}, 8, 12, 1), "Fire");
  // The height is in the mesh here and the position key is zero. The centre lies on the z axis, so
  // the spin still turns the cage in place.
  s.mesh("Cage", sphereMesh({0, 0, 12}, {14, 14, 14}, 8, 12), "Wire", {{0, {0, 0, 0}}}, spinKeys(900));
  s.omni("Firefly", {{0, {20, 0, 10}}, {225, {0, 25, 22}}, {450, {-20, 0, 8}}, {675, {0, -25, 20}}, {900, {20, 0, 10}}},
         {{0, {0.9f, 1.0f, 0.4f}}});
  s.omni("Omni01", {{0, {0, -40, 50}}}, {{0, {0.7f, 0.7f, 0.7f}}});
  s.spot("Spot01", {{0, {40, -40, 80}}}, {{0, {0, 0, 0}}}, {{0, {1, 1, 1}}}, {{0, 45.0f}});
  s.camera("Camera01", {{0, {0, -80, 30}}, {450, {-60, -50, 45}}, {900, {0, -80, 30}}}, {{0, {0, 0, 10}}},
           {{0, 55.0f}});
  s.camera("Camera02", {{0, {40, -30, 12}}}, {{0, {0, 0, 10}}, {900, {0, 0, 14}}}, {{0, 50.0f}}, {{0, 3.0f}});
  TexSpec leaf = texture("Leaf", "LEAF.GIF");
  leaf.alphaCalc = "TEX_STENCIL";
  TexSpec fire = texture("Fire", "FIRE.ANI");  // eight pictures in turn
  fire.dest = "GL_ONE";
  // The phase gains 1 in 32 frames, and 32 / 8 pictures is 4 frames each. FrameFactor is written
  // even though animated stays false.
  fire.frameFactor = 1.0f / 32.0f;  // a new picture every four frames
  // Not made with texture(), which would turn an empty picture name into the base "DATA/" and so
  // mark the material as textured.
  TexSpec wire;
  wire.name = "Wire";
  wire.wireFrame = true;
  wire.diffuse = {0.3f, 0.9f, 0.5f};
  saveScene(&s, root, "garden", {texture("Ground", "ROCK.JPG"), leaf, fire, wire});
}

void writeDanceScene(const std::string& root) {
  Scene3ds s(800);
  for (const MaterialSpec& m : {material("Floor", "TILES.BMP"), material("Mirror", "METAL.PNG")}) s.material(m);
  s.mesh("Floor", cylinderMesh({0, 0, -1}, 45, 1, 24, 6), "Floor");
  s.mesh("Mirrorball", sphereMesh({0, 0, 0}, {4, 4, 4}, 8, 12), "Mirror", {{0, {0, 0, 40}}}, spinKeys(400));
  s.spot("Spot01", {{0, {-40, -30, 70}}, {400, {40, -30, 70}}, {800, {-40, -30, 70}}}, {{0, {0, 0, 0}}},
         {{0, {1, 0.3f, 0.3f}}, {400, {1, 0.8f, 0.3f}}, {800, {1, 0.3f, 0.3f}}}, {{0, 30.0f}, {400, 45.0f}, {800, 30.0f}});
  // At each key this spot stands opposite Spot01 across the z axis, (40, 30) against (-40, -30),
  // so the two cross the floor in opposite directions.
  s.spot("Spot02", {{0, {40, 30, 70}}, {400, {-40, 30, 70}}, {800, {40, 30, 70}}}, {{0, {0, 0, 0}}},
         {{0, {0.3f, 0.4f, 1}}, {400, {0.3f, 1, 0.6f}}, {800, {0.3f, 0.4f, 1}}}, {{0, 40.0f}});
  s.camera("Camera01", circleKeys({0, 0, 0}, 60, 25, 800, 8, -kPi / 2), {{0, {0, 0, 10}}}, {{0, 50.0f}});
  s.camera("Camera02", {{0, {0, -25, 12}}}, {{0, {0, 0, 10}}}, {{0, 60.0f}});
  TexSpec mirror = texture("Mirror", "METAL.PNG");
  mirror.environment = "DATA/ENV.JPG";
  mirror.envAdd = true;
  saveScene(&s, root, "dance", {texture("Floor", "TILES.BMP"), mirror});
}

}  // namespace demogen
