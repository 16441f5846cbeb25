// SPDX-License-Identifier: GPL-2.0-or-later
// The sample show: six layouts over about three and a quarter minutes that
// loop like a music disk (no end line), each scene script showing some of
// the classes, one layout showing another scene on a screen.
#include <string>

#include "demogen/demogen.h"
#include "demogen/show_local.h"
#include "demogen/show_text.h"

namespace demogen {
namespace {

// Writes the sample show as scene files and text files that refer to each other by path and name.
// The timeline names layouts, a layout names one or more scene scripts, and a script names its
// .3ds scene, its effect materials and the objects or lights it acts on. Scripts are put together
// from Block objects, which collect key and value settings and turn into text at the end, with the
// engine block in front. Nothing here checks the references, so a renamed file, light or mesh must
// be changed wherever it is mentioned.
void writeScript(const std::string& root, const std::string& name, const std::string& text) {
  writeTextFile(root + "/scripts/" + name, "// Scene script of the sample show.\n\n" + text);
}

// Returns the block rather than its text, so that callers can add settings such as shadowrender
// before it is written. The calls here all keep the default camera; other views come in through
// CameraEvent blocks.
Block engine(const std::string& scene, float frameLoop, V3 clear, const std::string& camera = "Camera01") {
  Block b("engine");
  b.set("filename", "scenes/" + scene).set("cameraname", camera).set("frameloop", frameLoop);
  b.set("clearback", "1").set("clearcolor", clear);
  return b;
}

// Effect materials: one texinfo file per effect picture.
void writeEffectMaterials(const std::string& root) {
  // Shared by the two particle pictures, which are drawn on black: with additive blending black
  // adds nothing, so the square edges of a particle do not show.
  auto glow = [](const std::string& name, const std::string& picture) {
    TexSpec t;
    t.name = name;
    t.base = "DATA/" + picture;
    t.dest = "GL_ONE";  // additive: sparks and glows brighten what is behind
    t.mipMap = false;
    return texinfoBlock(t);
  };
  writeTextFile(root + "/fx/spark.tex", glow("Spark", "SPARK.PNG"));
  writeTextFile(root + "/fx/glow.tex", glow("Glow", "GLOW.PNG"));
  TexSpec blob;
  blob.name = "Blob";
  blob.base = "DATA/BLOB.JPG";
  blob.environment = "DATA/ENV.JPG";
  blob.envAdd = true;  // the reflection brightens the blobs
  writeTextFile(root + "/fx/blob.tex", texinfoBlock(blob));
  // The only effect material with animated mapping. The shift has just its first component set, so
  // the colour bands move along one direction of the mapping.
  TexSpec knot;
  knot.name = "Knot";
  knot.base = "DATA/KNOT.PNG";
  knot.animated = true;
  knot.deltaTrans = {0.01f, 0, 0};
  writeTextFile(root + "/fx/knot.tex", texinfoBlock(knot));
  // Uses the same added reflection as the blob, but over brushed metal.
  TexSpec ring;
  ring.name = "Ring";
  ring.base = "DATA/METAL.PNG";
  ring.environment = "DATA/ENV.JPG";
  ring.envAdd = true;
  writeTextFile(root + "/fx/ring.tex", texinfoBlock(ring));
  TexSpec skin;
  skin.name = "Skin";
  skin.base = "DATA/SKIN.JPG";
  writeTextFile(root + "/fx/skin.tex", texinfoBlock(skin));
  // Reuses the knot's picture without its movement; the greenish diffuse colour sets the two
  // apart.
  TexSpec tentacle;
  tentacle.name = "Tentacle";
  tentacle.base = "DATA/KNOT.PNG";
  tentacle.diffuse = {0.5f, 0.9f, 0.6f};
  writeTextFile(root + "/fx/tentacle.tex", texinfoBlock(tentacle));
}

// The frame loop of 900 equals the hall's slot in the timeline, so the scene runs through once.
void writeHallScript(const std::string& root) {
  Block e = engine("hall.3ds", 900, {0.02f, 0.02f, 0.06f});
  // Shadows are cast from the light named Spot01, which the hall scene must contain. The spelling
  // of shadowemiter belongs to the key: changing it here alone would write a different setting.
  e.set("shadowrender", "1").set("shadowemiter", "Spot01");
  Block shadows("ShadowParas");
  shadows.set("DepthSlopeScale", 2.0f).set("DepthSlopeBias", 4.0f).set("AlphaBias", 0.05f);
  shadows.set("EmiterNearPlane", 10.0f).set("EmiterFarPlane", 160.0f).set("EmiterFOV", 90.0f);
  Block fog("fog");
  // The fog has the same colour as the clear colour above, so distant geometry fades into the
  // background without an edge. Change both together.
  fog.set("near", 70.0f).set("far", 220.0f).set("color", V3{0.02f, 0.02f, 0.06f});
  // Switches to the second camera for frames 450 to 560, inside the 900-frame loop.
  Block overview("CameraEvent");
  overview.set("name", "Camera02").ranges({{450, 560}});
  // Placed by the name of a light, whereas the sun of the island script is placed by a fixed
  // origin.
  Block flare("flare");
  flare.set("name", "Omni01").set("color", V3{1, 0.8f, 0.6f}).set("falloff", "1").set("addmode", "1");
  Block fountain("particle");
  fountain.set("filename", "fx/spark.tex").set("number", 400.0f).set("origin", V3{10, -12, 0});
  fountain.set("velocity", V3{0, 0, 1}).set("noise", V3{0.25f, 0.25f, 0.1f}).set("color", V3{1, 0.7f, 0.3f});
  fountain.set("lifetime", 70.0f).set("speed", 0.5f).set("size", 0.5f).set("SystemType", 0.0f);
  std::string text = e.text() + shadows.text() + fog.text() + overview.text() + flare.text() + fountain.text();
  // Each HideByName block carries one name, so two shapes need two blocks.
  for (const char* shape : {"BlobA", "BlobB"}) text += Block("HideByName").set("name", shape).text();
  text += Block("NoShadowByName").set("name", "Halo").text();
  text += Block("NoLightByName").set("name", "Halo").text();
  writeScript(root, "hall.txt", text);
}

void writeIslandScript(const std::string& root) {
  Block sky("SkyBox");
  sky.set("clouds", "DATA/CLOUDS.JPG");
  // Pairs each face with its picture by number, for example Stex3 with DATA/SKY3.JPG. The pictures
  // are drawn for fixed viewing directions, so a changed pairing would break the seams of the sky.
  for (int i = 0; i < 6; ++i) sky.set("Stex" + std::to_string(i), "DATA/SKY" + std::to_string(i) + ".JPG");
  Block knot("TorusKnot");
  knot.set("filename", "fx/knot.tex").set("origin", V3{0, 0, 70}).set("scale", V3{0.8f, 0.8f, 0.8f});
  knot.set("axis", V3{1, 0, 0}).set("angle", 1.2f);
  knot.set("segments", 240.0f).set("sides", 12.0f).set("curvebase", 1.0f);
  // P = 2 and Q = 3 are the windings of the trefoil, the simplest torus knot. The ring below sets
  // neither, as it uses the other curvebase.
  knot.set("curveP", 2.0f).set("curveQ", 3.0f).set("curveE", 1.0f).set("lumps", 7.0f);
  knot.set("radius1", 20.0f).set("radius1scl", 6.0f).set("radius2", 4.0f).set("radius2scl", 3.0f);
  knot.set("twist", 6.0f).set("twistfct", 0.02f).set("twistscl", 4.0f);
  knot.set("lumpfct", 0.3f).set("lumpscl", 0.6f).set("rotdelta", 0.05f);
  Block ring("TorusKnot");  // a lumpy circle round the island
  // Centred on the z axis with radius1 at 45, more than twice the knot's 20, and at height 6 where
  // the knot floats at 70, so the two stay well apart.
  ring.set("filename", "fx/ring.tex").set("origin", V3{0, 0, 6}).set("axis", V3{0, 0, 1});
  ring.set("segments", 160.0f).set("sides", 10.0f).set("curvebase", 0.0f).set("curveE", 1.0f).set("lumps", 12.0f);
  ring.set("radius1", 45.0f).set("radius1scl", 4.0f).set("radius2", 2.5f).set("radius2scl", 2.0f);
  ring.set("twist", 0.0f).set("lumpfct", 0.5f).set("lumpscl", 0.5f).set("rotdelta", 0.03f).ranges({{200, -1}});
  Block sun("flare");
  sun.set("origin", V3{-300, 240, 450}).set("color", V3{1, 0.9f, 0.7f}).set("falloff", "1").set("addmode", "1");
  // The second camera takes over for 200 of the loop's 1200 frames, from 800 to 1000.
  Block low("CameraEvent");
  low.set("name", "Camera02").ranges({{800, 1000}});
  writeScript(root, "island.txt",
              engine("island.3ds", 1200, {0.4f, 0.6f, 0.9f}).text() + sky.text() + knot.text() + ring.text() +
                  sun.text() + low.text());
}

// Writes one of two variants of the same stage.3ds scene. The full one fills a layout of its own;
// the onScreen one is the layer shown on the room's screen and has fewer balls, a lighter purple
// background and no burst.
void writeStageScript(const std::string& root, const std::string& name, bool onScreen) {
  Block blobs("metaballs");
  blobs.set("filename", "fx/blob.tex").set("origin", V3{0, 0, 18}).set("scale", V3{2.4f, 2.4f, 2.4f});
  blobs.set("NumOfBalls", onScreen ? 5.0f : 8.0f);
  Block rain("particle");  // sparks falling from the moving light
  // Follows the light Omni01 through emitername instead of sitting at a fixed origin. The light
  // must exist in the stage scene under that name.
  rain.set("filename", "fx/spark.tex").set("number", 300.0f).set("emitername", "Omni01");
  rain.set("velocity", V3{0, 0, 1}).set("noise", V3{1, 1, 0.5f}).set("color", V3{1, 0.6f, 0.3f});
  rain.set("lifetime", 50.0f).set("speed", 0.4f).set("size", 0.4f).set("SystemType", 1.0f);
  rain.set("force", 0.6f).set("gravity", V3{0, 0, -1});
  Block burst("particle");
  burst.set("filename", "fx/glow.tex").set("number", 150.0f).set("origin", V3{0, 0, 30});
  burst.set("color", V3{0.5f, 0.7f, 1}).set("lifetime", 45.0f).set("speed", 0.8f).set("size", 0.8f);
  burst.set("SystemType", 2.0f).ranges({{100, 300}, {400, -1}});
  // Switches off the same Omni01 that the sparks follow, for frames 250 to 350.
  Block dark("DisableLight");
  dark.set("name", "Omni01").ranges({{250, 350}});
  std::string text = engine("stage.3ds", 600, onScreen ? V3{0.1f, 0.0f, 0.2f} : V3{0, 0, 0.03f}).text() +
                     blobs.text() + rain.text() + dark.text();
  // The burst block is built for both variants, but its text reaches only the full one.
  if (!onScreen) text += burst.text();
  writeScript(root, name, text);
}

// Turns shadows on without naming a light, unlike the hall and dance scripts. The mesh Screen is
// kept out of the shadows; the layout uses the same word as a material name for the stage picture.
void writeRoomScript(const std::string& root) {
  Block e = engine("room.3ds", 900, {0.05f, 0.05f, 0.05f});
  e.set("shadowrender", "1");
  Block shadows("ShadowParas");
  shadows.set("DepthSlopeScale", 2.0f).set("DepthSlopeBias", 4.0f).set("AlphaBias", 0.05f);
  shadows.set("EmiterNearPlane", 20.0f).set("EmiterFarPlane", 200.0f).set("EmiterFOV", 80.0f);
  writeScript(root, "room.txt", e.text() + shadows.text() + Block("NoShadowByName").set("name", "Screen").text());
}

void writeGardenScript(const std::string& root) {
  // Stands at the centre of the garden, one unit above z = 0, with its axis pointing straight up.
  Block tackle("Tackle");
  tackle.set("filename", "fx/tentacle.tex").set("origin", V3{0, 0, 1}).set("axis", V3{0, 0, 1});
  tackle.set("segments", 24.0f).set("tackles", 12.0f).set("tcScale", 22.0f).set("tcWildness", 0.6f);
  tackle.set("tcSteps", 40.0f).set("tcAngleWid", 2.0f).set("tcRingSize", 1.2f);
  Block fireflies("particle");  // a trail behind the firefly, cut at the ground
  fireflies.set("filename", "fx/glow.tex").set("number", 200.0f).set("emitername", "Firefly");
  fireflies.set("itemvelocity", "1").set("noise", V3{0.3f, 0.3f, 0.3f}).set("color", V3{0.9f, 1, 0.4f});
  fireflies.set("lifetime", 40.0f).set("speed", 0.3f).set("size", 0.6f).set("SystemType", 3.0f);
  fireflies.set("force", 0.3f).set("gravity", V3{0, 0, -1});
  // Three points fix the plane: all have z = 2, so it is horizontal at height 2. Taken in this
  // order, the edges (1,0,0) and (0,1,0) have the cross product (0,0,1), which points up; swapping
  // two points would turn it over.
  fireflies.set("bplane0", V3{0, 0, 2}).set("bplane1", V3{1, 0, 2}).set("bplane2", V3{0, 1, 2});
  Block flare("flare");
  // Hangs on the same Firefly as the particle trail, and sets lightcolor where the other flares
  // give a colour of their own.
  flare.set("name", "Firefly").set("lightcolor", "1").set("addmode", "1");
  Block unlit("NoLightByName");
  unlit.set("name", "Fire");
  Block close("CameraEvent");
  close.set("name", "Camera02").ranges({{300, 450}});
  Block hideCage("HideByName");
  // Two ranges in one block: the cage is hidden for 150 frames at the start and again from 600 to
  // 750, which is 300 of the loop's 900 frames.
  hideCage.set("name", "Cage").ranges({{0, 150}, {600, 750}});
  writeScript(root, "garden.txt",
              engine("garden.3ds", 900, {0.01f, 0.03f, 0.02f}).text() + tackle.text() + fireflies.text() +
                  flare.text() + unlit.text() + hideCage.text() + close.text());
}

void writeDanceScript(const std::string& root) {
  Block e = engine("dance.3ds", 800, {0.03f, 0.0f, 0.05f});
  e.set("shadowrender", "1").set("shadowemiter", "Spot01");
  Block shadows("ShadowParas");
  shadows.set("DepthSlopeScale", 2.0f).set("DepthSlopeBias", 4.0f).set("AlphaBias", 0.05f);
  shadows.set("EmiterNearPlane", 20.0f).set("EmiterFarPlane", 200.0f).set("EmiterFOV", 70.0f);
  Block walker("AnimChar");
  // The two figures stand at x = -12 and x = 12, evenly to either side of the centre.
  walker.set("filename", "fx/skin.tex").set("modelname", "models/WALKER.MDL").set("origin", V3{-12, 0, 0});
  // The figures are about 1.8 units tall: scaled to stand 14 units high.
  walker.set("scale", V3{8, 8, 8}).set("framescale", 1.0f).set("frameloop", 32.0f);
  Block dancer("AnimChar");
  dancer.set("filename", "fx/skin.tex").set("modelname", "models/DANCER.MDL").set("origin", V3{12, 0, 0});
  // An angle of 3.1416 about z is half a turn in radians, so the dancer faces the opposite way to
  // an unturned model. The scale must match the walker's: 1.8 times 8 is 14.4 units.
  dancer.set("axis", V3{0, 0, 1}).set("angle", 3.1416f).set("scale", V3{8, 8, 8});
  dancer.set("framescale", 0.5f).set("frameloop", 64.0f);
  Block close("CameraEvent");
  close.set("name", "Camera02").ranges({{300, 420}});
  Block glint("flare");
  glint.set("origin", V3{0, 0, 40}).set("color", V3{0.8f, 0.8f, 1}).set("addmode", "1");
  writeScript(root, "dance.txt",
              e.text() + shadows.text() + walker.text() + dancer.text() + close.text() + glint.text() +
                  Block("NoShadowByName").set("name", "Mirrorball").text());
}

void writeLayouts(const std::string& root) {
  // Writes a layout with a single scene script and no further layers. The block has no name, as
  // the keys of a layout are not grouped under a heading.
  auto single = [&](const std::string& name, const std::string& script) {
    writeTextFile(root + "/layouts/" + name, "// Layout of the sample show.\n" +
                                                 Block().set("MainLayer", "scripts/" + script).text());
  };
  single("hall.txt", "hall.txt");
  single("island.txt", "island.txt");
  single("stage.txt", "stage.txt");
  single("garden.txt", "garden.txt");
  single("dance.txt", "dance.txt");
  // The room's screen shows the stage, fading in over its first 150 frames.
  Block screen;
  // Here the room is the main layer and the stage variant is drawn onto the material Screen.
  // NumOfLayers must agree with the numbered keys: one layer, so only the suffix 0 occurs.
  screen.set("MainLayer", "scripts/room.txt").set("NumOfLayers", 1.0f);
  screen.set("Layer0", "scripts/onscreen.txt").set("Material0", "Screen");
  // The fade goes from 0.15 at frame 0 to 1.0 at frame 150, so the screen is faintly visible from
  // the start. A straight ramp passes 0.575 at frame 75.
  screen.set("Alpha_line_0", "1").set("Abeg_val_0", 0.15f).set("Abeg_frame_0", 0.0f);
  screen.set("Aend_val_0", 1.0f).set("Aend_frame_0", 150.0f);
  writeTextFile(root + "/layouts/screen.txt", "// A layout with a texture layer.\n" + screen.text());
}

// End frames count from the start of the show, so making one slot longer means moving all later
// lines as well. A slot is the difference between neighbours: the island runs from 900 to 2100,
// which is 1200 frames and one full loop, while the stage has 900 frames for a loop of 600. The
// last line shows the island again for 900 frames; with the shift of 300 that makes up its 1200.
void writeTimeline(const std::string& root) {
  writeTextFile(root + "/timeline.mx",
                "# The sample show: end frame, time shift, layout. No end line, so it loops.\n"
                "900 0 layouts/hall.txt\n"
                "2100 0 layouts/island.txt\n"
                "3000 0 layouts/screen.txt\n"
                "3900 0 layouts/stage.txt\n"
                "4800 0 layouts/garden.txt\n"
                "5600 0 layouts/dance.txt\n"
                "6500 -300 layouts/island.txt\n");
}

}  // namespace

// The stage script is written twice, and the second file name must stay the one that the screen
// layout gives as Layer0. Both variants share the single stage scene written above.
void writeShow(const std::string& root) {
  writeHallScene(root);
  writeIslandScene(root);
  writeRoomScene(root);
  writeStageScene(root);
  writeGardenScene(root);
  writeDanceScene(root);
  writeEffectMaterials(root);
  writeHallScript(root);
  writeIslandScript(root);
  writeStageScript(root, "stage.txt", false);
  writeStageScript(root, "onscreen.txt", true);
  writeRoomScript(root);
  writeGardenScript(root);
  writeDanceScript(root);
  writeLayouts(root);
  writeTimeline(root);
}

}  // namespace demogen
