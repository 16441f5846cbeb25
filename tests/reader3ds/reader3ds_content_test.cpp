// SPDX-License-Identifier: GPL-2.0-or-later
// What the reader gives for each kind of record, on the scene lib3ds writes
// and on small scenes built byte by byte for what lib3ds cannot write
// (colour and percentage forms, nodes without ids, unknown chunks).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "reader3ds_raw.h"
#include "reader3ds_written.h"
#include "reader3ds/reader3ds.h"
#include "support/test_support.h"

namespace {

// Reads `bytes` and frees the database when the test is done with it.
class ReadScene {
 public:
  // Several tests pass a temporary string that is gone once this constructor returns, so the
  // database must stand on its own and hold no pointers into the input.
  explicit ReadScene(const std::string& bytes)
      : scene_(read3dsMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {}
  // Runs for a refused read too, handing freeScene3ds a null pointer. The object owns the
  // database, so tests keep it in place and take only pointers or references into it.
  ~ReadScene() { freeScene3ds(scene_); }
  const Scene3ds* get() const { return scene_; }
  // Needs a successful read. Tests assert that get() is not null before they dereference.
  const Scene3ds& operator*() const { return *scene_; }

 private:
  Scene3ds* scene_;
};

// Compares the three floats at `actual` within a few units in the last place. Failures are
// reported from inside this helper and do not stop the test, so loops that call it add a
// SCOPED_TRACE to tell which case went wrong.
void expectVector(const float* actual, float x, float y, float z) {
  EXPECT_FLOAT_EQ(actual[0], x);
  EXPECT_FLOAT_EQ(actual[1], y);
  EXPECT_FLOAT_EQ(actual[2], z);
}

// Reads the full lib3ds-written scene afresh for each test. The raw bytes stay beside the database
// so that a test can first prove what the file holds and then check what the reader made of it.
class Reader3dsWrittenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = writtenFullScene();
    read_ = std::make_unique<ReadScene>(bytes_);
    // A fatal failure in SetUp keeps the test body from running, which is why the tests can use
    // scene() without checking for null themselves.
    ASSERT_NE(read_->get(), nullptr);
  }
  // The first star goes through the unique_ptr, the second through ReadScene's own operator.
  const Scene3ds& scene() const { return **read_; }

  // Declared first, so it is set up before anything is read and outlives the database, which is
  // destroyed first.
  ScratchDir scratch_;
  std::string bytes_;
  std::unique_ptr<ReadScene> read_;
};

TEST_F(Reader3dsWrittenContent, MaterialsKeepMapsTransparencyAndTheAdditiveSwitch) {
  const Material3ds* wood = findMaterial3ds(scene(), "Wood");
  const Material3ds* glow = findMaterial3ds(scene(), "Glow");
  ASSERT_NE(wood, nullptr);
  ASSERT_NE(glow, nullptr);
  EXPECT_STREQ(wood->textureMap, "wood.jpg");
  EXPECT_STREQ(wood->specularMap, "env.gif");
  EXPECT_FLOAT_EQ(wood->transparency, written3ds::kTransparency);
  // "Wood" and "Glow" differ in the switch, so a reader that gave one fixed value for both would
  // fail one of these two checks.
  EXPECT_EQ(wood->additive, 0);
  EXPECT_EQ(glow->additive, 1);
  EXPECT_STREQ(glow->textureMap, "");
  // lib3ds writes colours as bytes: 0.2 comes back as 51 / 255.
  expectVector(wood->ambient, 51 / 255.0f, 102 / 255.0f, 153 / 255.0f);
}

TEST_F(Reader3dsWrittenContent, OnlyTheFirstOfTwoMaterialGroupsIsKept) {
  // Walks the raw file from the named object to its mesh chunk and on to the face chunk, whose
  // byte range then bounds the search for groups.
  const RawChunk faces = childOf(bytes_, childOf(bytes_, findNamedObject(bytes_, "Box"), 0x4100), 0x4120);
  int groups = 0;
  for (const RawChunk& chunk : rawChunks(bytes_))
    if (chunk.id == 0x4130 && chunk.start > faces.start && chunk.end <= faces.end) ++groups;
  // Guards the premise: with a single group in the file, the checks below would pass without
  // showing that a second one is ignored.
  ASSERT_EQ(groups, 2) << "the Box mesh should carry two groups";
  const Mesh3ds* box = findMesh3ds(scene(), "Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->hasMaterialGroup, 1);
  EXPECT_STREQ(box->firstMaterial, "Wood");
  EXPECT_EQ(findMesh3ds(scene(), "Leaf")->hasMaterialGroup, 0);
  EXPECT_STREQ(findMesh3ds(scene(), "Child")->firstMaterial, "Glow");
}

TEST_F(Reader3dsWrittenContent, MeshKeepsMatrixFacesFlagsAndMapping) {
  const Mesh3ds* box = findMesh3ds(scene(), "Box");
  ASSERT_NE(box, nullptr);
  // Rows 0 to 2 of the matrix are the X, Y and Z axes and row 3 is the origin.
  expectVector(box->matrix[0], 1, 0, 0);
  expectVector(box->matrix[3], 10, -5, 2.5f);
  ASSERT_EQ(box->faceCount, 12);
  EXPECT_EQ(box->faceFlags[5], 5);
  // Three indices per face: this is element 13, the second corner of face 4. Flags are kept apart
  // in faceFlags, one per face.
  EXPECT_EQ(box->faces[3 * 4 + 1], 5);
  ASSERT_EQ(box->texelCount, 8);
  // Two values per vertex, so vertex 1 has its pair at elements 2 and 3.
  EXPECT_FLOAT_EQ(box->texels[2 * 1], 0.25f);
  EXPECT_FLOAT_EQ(box->texels[2 * 1 + 1], 0.625f);
}

TEST_F(Reader3dsWrittenContent, CameraFieldOfViewComesFromTheLens) {
  const RawChunk camera = findRaw(bytes_, 0x4700);
  // Skips the 6-byte chunk header (2-byte id, 4-byte length), then seven floats of 4 bytes each:
  // position, target and roll. The eighth float is the lens.
  const uint32_t lensBits = getU32(bytes_, camera.start + 6 + 28);
  float lens;
  // Copying the bits turns the 32-bit word into the float it encodes; a plain conversion would
  // yield the word's numeric value instead.
  std::memcpy(&lens, &lensBits, sizeof lens);
  // Shows that the file stores a lens and not an angle. The reader has to invert the relation, fov
  // = 2400 / lens: a lens of 50 would give 48 degrees.
  EXPECT_FLOAT_EQ(lens, 2400.0f / written3ds::kCameraFov);
  ASSERT_EQ(scene().cameraCount, 1);
  const Camera3ds& cam = scene().cameras[0];
  EXPECT_FLOAT_EQ(cam.fov, written3ds::kCameraFov);
  EXPECT_FLOAT_EQ(cam.roll, 90.0f);
  EXPECT_FLOAT_EQ(cam.nearRange, 0.5f);
  EXPECT_FLOAT_EQ(cam.farRange, 1000.0f);
  expectVector(cam.position, 0, -100, 20);
}

TEST_F(Reader3dsWrittenContent, OmniAndSpotLightsKeepTheirOwnFields) {
  // Both kinds of light share the type Light3ds but go into separate arrays, so each count must
  // leave out the other kind.
  ASSERT_EQ(scene().omniCount, 1);
  ASSERT_EQ(scene().spotCount, 1);
  const Light3ds& lamp = scene().omnis[0];
  EXPECT_STREQ(lamp.name, "Lamp");
  EXPECT_EQ(lamp.isSpot, 0);
  EXPECT_EQ(lamp.attenuationOn, 1);
  EXPECT_FLOAT_EQ(lamp.outerRange, written3ds::kOuterRange);
  // Half survives exactly, so this colour cannot have passed through bytes as the material colours
  // do: 127 / 255 and 128 / 255 both miss 0.5 by far more than the comparison allows.
  expectVector(lamp.color, 0.5f, 0.5f, 1.0f);
  const Light3ds& spot = scene().spots[0];
  EXPECT_STREQ(spot.name, "Spot");
  EXPECT_EQ(spot.isSpot, 1);
  EXPECT_EQ(spot.attenuationOn, 0);
  EXPECT_FLOAT_EQ(spot.hotspot, written3ds::kHotspot);
  EXPECT_FLOAT_EQ(spot.falloff, written3ds::kFalloff);
  expectVector(spot.position, -10, 0, 80);
  expectVector(spot.target, 0, 0, 0);
}

// Both dummies have the plain name "$$$DUMMY", so the list name adds a dot and the instance name
// to tell them apart. Parent names use the list name as well; otherwise "Child" could not say
// which dummy it hangs from.
TEST_F(Reader3dsWrittenContent, DummiesAreListedAndParentedByInstanceName) {
  struct Case { const char* listName; const char* name; const char* parent; };
  const Case cases[] = {
      {"Box", "Box", ""},
      {"$$$DUMMY.left", "$$$DUMMY", ""},
      {"$$$DUMMY.right", "$$$DUMMY", "$$$DUMMY.left"},
      {"Child", "Child", "$$$DUMMY.left"},
      {"Leaf", "Leaf", "$$$DUMMY.right"},
  };
  // Together with the lookups of five distinct list names below, the equal count proves that the
  // list holds no further node.
  EXPECT_EQ(scene().objectNodeCount, int(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listName);
    const ObjectNode3ds* node = findObjectNode3ds(scene(), c.listName);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->name, c.name);
    EXPECT_STREQ(node->parentName, c.parent);
  }
  // The lookup goes by list name, so the plain name shared by both dummies finds neither.
  EXPECT_EQ(findObjectNode3ds(scene(), "$$$DUMMY"), nullptr);
}

// The keys and the parent of a target end up inside the camera or spot node it belongs to. The
// target's parent is separate from the node's own: the camera has none, while its target hangs
// from "Box".
TEST_F(Reader3dsWrittenContent, CameraAndSpotNodesTakeTheirTargetNodes) {
  ASSERT_EQ(scene().cameraNodeCount, 1);
  const CameraNode3ds& cam = scene().cameraNodes[0];
  EXPECT_STREQ(cam.parentName, "");
  EXPECT_STREQ(cam.targetParentName, "Box");
  ASSERT_EQ(cam.target.keyCount, 1);
  expectVector(cam.target.values, 0, 0, 5);
  EXPECT_EQ(cam.roll.keyCount, 2);
  EXPECT_FLOAT_EQ(cam.fov.values[0], written3ds::kCameraFov);

  ASSERT_EQ(scene().spotNodeCount, 1);
  const LightNode3ds& spot = scene().spotNodes[0];
  EXPECT_EQ(spot.isSpot, 1);
  EXPECT_STREQ(spot.parentName, "$$$DUMMY.left");
  EXPECT_STREQ(spot.targetParentName, "$$$DUMMY.right");
  ASSERT_EQ(spot.target.keyCount, 1);
  expectVector(spot.target.values, 1, 2, 3);
  ASSERT_EQ(spot.hotspot.keyCount, 2);
  // A hotspot track has one value per key, so element 1 belongs to the second key.
  EXPECT_FLOAT_EQ(spot.hotspot.values[1], 30);

  ASSERT_EQ(scene().omniNodeCount, 1);
  const LightNode3ds& lamp = scene().omniNodes[0];
  EXPECT_EQ(lamp.isSpot, 0);
  // An omni light has no target; its target track stays empty and the target's parent name is an
  // empty string, not null.
  EXPECT_EQ(lamp.target.keyCount, 0);
  EXPECT_STREQ(lamp.targetParentName, "");
  expectVector(lamp.color.values, 0.5f, 0.5f, 1);
}

TEST_F(Reader3dsWrittenContent, KeyHeadersCarryTheTcbValuesTheirFlagsSelect) {
  const Track3ds& position = findObjectNode3ds(scene(), "Box")->position;
  ASSERT_EQ(position.keyCount, 3);
  const SplineKeyHeader& all = position.headers[1];
  EXPECT_EQ(all.frame, 20);
  // All five flag bits are set, so this key carries all five values. The next key sets two of
  // them, and the values not selected must read as zero instead of keeping those of the key
  // before.
  EXPECT_EQ(all.flags, 0x1F);
  EXPECT_FLOAT_EQ(all.tension, 0.5f);
  EXPECT_FLOAT_EQ(all.continuity, -0.25f);
  EXPECT_FLOAT_EQ(all.bias, 0.125f);
  EXPECT_FLOAT_EQ(all.easeTo, 0.75f);
  EXPECT_FLOAT_EQ(all.easeFrom, 0.375f);
  const SplineKeyHeader& some = position.headers[2];
  EXPECT_EQ(some.flags, TCB_USE_TENSION | TCB_USE_BIAS);
  EXPECT_FLOAT_EQ(some.tension, 0.5f);
  EXPECT_FLOAT_EQ(some.continuity, 0.0f);
  EXPECT_FLOAT_EQ(some.bias, 0.125f);
  EXPECT_FLOAT_EQ(some.easeFrom, 0.0f);
  // Three values per key: the third key starts at element 6.
  expectVector(&position.values[3 * 2], -5, 0, 1);
}

TEST_F(Reader3dsWrittenContent, RotationKeysKeepAngleAndAxisAsRead) {
  const Track3ds& rotation = findObjectNode3ds(scene(), "Box")->rotation;
  ASSERT_EQ(rotation.keyCount, 3);
  EXPECT_EQ(rotation.valuesPerKey, 4);
  // Each key is an angle followed by its axis, four values in all. Key 1 has its angle at element
  // 4 and its axis at elements 5 to 7.
  EXPECT_FLOAT_EQ(rotation.values[4 * 1], 1.5f);
  expectVector(&rotation.values[4 * 1 + 1], 0.6f, 0.8f, 0);
  // A full turn must stay 2 pi. Reducing it to an equivalent angle would make it 0 and lose the
  // spin.
  EXPECT_FLOAT_EQ(rotation.values[4 * 2], 6.2831855f);
}

TEST_F(Reader3dsWrittenContent, MorphKeysNameTheirObjects) {
  const MorphTrack3ds& morph = findObjectNode3ds(scene(), "Box")->morph;
  ASSERT_EQ(morph.keyCount, 3);
  EXPECT_STREQ(morph.objectNames[0], "Box");
  EXPECT_STREQ(morph.objectNames[1], "Child");
  EXPECT_STREQ(morph.objectNames[2], "Leaf");
  EXPECT_EQ(morph.headers[1].frame, 10);
  EXPECT_FLOAT_EQ(morph.headers[1].tension, 0.1f);
  EXPECT_FLOAT_EQ(morph.headers[1].easeTo, 0.4f);
  EXPECT_FLOAT_EQ(morph.headers[2].easeFrom, 0.5f);
  // A node without morph keys has a track with a count of zero, so callers can test the count
  // alone.
  EXPECT_EQ(findObjectNode3ds(scene(), "Child")->morph.keyCount, 0);
}

// The near misses cover a change of case, a prefix and a trailing blank, each of which a looser
// comparison would accept.
TEST_F(Reader3dsWrittenContent, LookupsMatchWholeNamesExactly) {
  EXPECT_NE(findMaterial3ds(scene(), "Wood"), nullptr);
  EXPECT_EQ(findMaterial3ds(scene(), "wood"), nullptr);
  EXPECT_EQ(findMaterial3ds(scene(), "Woo"), nullptr);
  EXPECT_NE(findMesh3ds(scene(), "Mirror"), nullptr);
  EXPECT_EQ(findMesh3ds(scene(), "Mirror "), nullptr);
  EXPECT_NE(findObjectNode3ds(scene(), "$$$DUMMY.right"), nullptr);
  // "Mirror" is a mesh without an object node, so the mesh lookup above finds it and the node
  // lookup must not.
  EXPECT_EQ(findObjectNode3ds(scene(), "Mirror"), nullptr);
}

// Signed volume of a closed mesh taken into its own object space through
// its mesh matrix, as the scene player takes it: positive when the faces
// are wound outwards there, negative when the part is inside out.
double objectSpaceVolume(const Mesh3ds& mesh) {
  const float(*m)[3] = mesh.matrix;
  // The product u . (v x w), which is also the determinant of the matrix with rows u, v and w. It
  // serves for the determinant, for Cramer's rule and for the volume.
  auto triple = [](const double* u, const double* v, const double* w) {
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  const double x[3] = {m[0][0], m[0][1], m[0][2]}, y[3] = {m[1][0], m[1][1], m[1][2]},
               z[3] = {m[2][0], m[2][1], m[2][2]};
  // Must not be zero, as the loop below divides by it. The flat matrix case skips this function
  // through hasObjectSpace.
  const double determinant = triple(x, y, z);
  std::vector<double> local;
  for (int i = 0; i < mesh.vertexCount; ++i) {
    double d[3];
    // Moves the point relative to the mesh origin in row 3, so that only the three axes remain to
    // be undone.
    for (int k = 0; k < 3; ++k) d[k] = double(mesh.vertices[3 * i + k]) - m[3][k];
    // Cramer's rule: d = a X + b Y + c Z.
    local.insert(local.end(), {triple(d, y, z) / determinant, triple(x, d, z) / determinant,
                               triple(x, y, d) / determinant});
  }
  // Adds up the signed tetrahedra between the origin and each face, a sixth of the triple product
  // apiece. On a closed mesh the parts outside the body cancel, so it does not matter where the
  // origin lies.
  double volume = 0.0;
  for (int f = 0; f < mesh.faceCount; ++f)
    volume += triple(&local[3 * mesh.faces[3 * f]], &local[3 * mesh.faces[3 * f + 1]],
                     &local[3 * mesh.faces[3 * f + 2]]) / 6.0;
  return volume;
}

// Corner order counts here as well as the set of corners, since swapping two would reverse the
// winding. The assertion leaves this helper only; the calling test goes on after it.
void expectTetraFaces(const Mesh3ds& mesh) {
  ASSERT_EQ(mesh.faceCount, 4);
  for (int f = 0; f < 4; ++f)
    for (int corner = 0; corner < 3; ++corner)
      EXPECT_EQ(mesh.faces[3 * f + corner], written3ds::kTetraFaces[f][corner]) << "face " << f;
}

// lib3ds's writer stores a mirrored mesh's points mirrored; reading must
// undo that and leave the faces as they are.
TEST(Reader3dsMirror, MirroredMeshWrittenByLib3dsReadsBackAsItWasGiven) {
  ScratchDir scratch;
  ReadScene read(writtenMirrorScene());
  ASSERT_NE(read.get(), nullptr);
  for (const char* name : {"Turned", "Upright"}) {
    SCOPED_TRACE(name);
    const Mesh3ds* mesh = findMesh3ds(*read, name);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount, 4);
    // A fixed tolerance, because the points are mirrored once on writing and once more on reading,
    // and both steps round.
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(mesh->vertices[3 * i + k], written3ds::kTetraPoints[i][k], 1e-5) << "point " << i;
    expectTetraFaces(*mesh);
  }
}

TEST(Reader3dsMapping, ShortMappingIsDroppedLongOneIsCutToTheVertices) {
  ScratchDir scratch;
  ReadScene read(writtenMappingScene());
  ASSERT_NE(read.get(), nullptr);
  // A mapping with fewer pairs than the mesh has vertices is dropped whole, leaving a zero count
  // and a null array, so no vertex ends up without a pair while others have one.
  const Mesh3ds* shortMapping = findMesh3ds(*read, "Short");
  EXPECT_EQ(shortMapping->texelCount, 0);
  EXPECT_EQ(shortMapping->texels, nullptr);
  const Mesh3ds* longMapping = findMesh3ds(*read, "Long");
  ASSERT_EQ(longMapping->texelCount, 3);
  // The first value of the third and last pair kept: the cut takes pairs off the end and leaves
  // the earlier ones in place.
  EXPECT_FLOAT_EQ(longMapping->texels[2 * 2], 0.5f);
}

// ---------------------------------------------------------------- scenes built byte by byte
std::string floatBytes(std::initializer_list<float> values) {
  std::string bytes;
  for (float value : values) bytes += f32Bytes(value);
  return bytes;
}

// Adds the zero byte that ends a name in the file; "AB" becomes three bytes.
std::string text(const std::string& value) { return value + '\0'; }

std::string sceneBytes(const std::string& editor, const std::string& keyframer = "") {
  // The editor section is written even when empty, the keyframer section only when it has content.
  // Nesting the calls lets each length cover the finished chunks inside it.
  return chunkBytes(0x4D4D, chunkBytes(0x3D3D, editor) + (keyframer.empty() ? "" : chunkBytes(0xB000, keyframer)));
}

std::string byteColor(int id, int r, int g, int b) { return chunkBytes(id, std::string{char(r), char(g), char(b)}); }

// A node of `kind` with its header; `id` -1 leaves the id chunk out.
std::string node(int kind, const std::string& name, int parent, int id, const std::string& more = "") {
  // The id chunk comes before the header, and the header holds the name, two zero words and the
  // parent's id. A parent of 0xFFFF marks a root node.
  const std::string idChunk = id < 0 ? "" : chunkBytes(0xB030, u16Bytes(uint16_t(id)));
  const std::string header = chunkBytes(0xB010, text(name) + u16Bytes(0) + u16Bytes(0) + u16Bytes(uint16_t(parent)));
  return chunkBytes(kind, idChunk + header + more);
}

TEST(Reader3dsBuilt, LinearColoursWinOverGammaCorrectedOnesInEitherOrder) {
  // The ambient colour has the linear form (0x0012) first, the diffuse colour has it (0x0013)
  // last, so neither "first wins" nor "last wins" passes both. The specular colour has just the
  // gamma-corrected form, which must then be used: 51 / 255 = 0.2.
  const std::string material = chunkBytes(
      0xAFFF, chunkBytes(0xA000, text("M")) +
                  chunkBytes(0xA010, byteColor(0x0012, 255, 0, 0) + byteColor(0x0011, 0, 255, 0)) +
                  chunkBytes(0xA020, chunkBytes(0x0010, floatBytes({0, 0, 1})) +
                                         chunkBytes(0x0013, floatBytes({0.5f, 0.25f, 0}))) +
                  chunkBytes(0xA030, byteColor(0x0011, 51, 102, 153)) +
                  chunkBytes(0xA050, chunkBytes(0x0031, f32Bytes(0.4f))));
  ReadScene read(sceneBytes(material));
  ASSERT_NE(read.get(), nullptr);
  const Material3ds& m = (*read).materials[0];
  expectVector(m.ambient, 1, 0, 0);
  expectVector(m.diffuse, 0.5f, 0.25f, 0);
  expectVector(m.specular, 0.2f, 0.4f, 0.6f);
  // The float form of a percentage (0x0031) is already a fraction and is not divided by 100.
  EXPECT_FLOAT_EQ(m.transparency, 0.4f);
}

TEST(Reader3dsBuilt, MaterialWithoutColoursHasTheEditorDefaultsAndNegativePercentStays) {
  const std::string material =
      chunkBytes(0xAFFF, chunkBytes(0xA000, text("Bare")) +
                             chunkBytes(0xA050, chunkBytes(0x0030, u16Bytes(uint16_t(-30)))));
  // The integer form (0x0030) counts whole percent and is signed. The cast stores -30 as 65506;
  // read back as signed and divided by 100 it gives -0.3, which is not clamped to zero.
  ReadScene read(sceneBytes(material));
  ASSERT_NE(read.get(), nullptr);
  const Material3ds& m = (*read).materials[0];
  expectVector(m.ambient, 0.588235f, 0.588235f, 0.588235f);
  expectVector(m.specular, 0.898039f, 0.898039f, 0.898039f);
  EXPECT_FLOAT_EQ(m.transparency, -0.3f);
}

TEST(Reader3dsBuilt, LightTakesAByteColour) {
  const std::string light =
      chunkBytes(0x4000, text("L") + chunkBytes(0x4600, floatBytes({1, 2, 3}) + byteColor(0x0011, 255, 0, 51)));
  // The colour chunk follows the three position floats inside the light chunk, so the reader must
  // look for children after those 12 bytes.
  ReadScene read(sceneBytes(light));
  ASSERT_NE(read.get(), nullptr);
  ASSERT_EQ((*read).omniCount, 1);
  expectVector((*read).omnis[0].color, 1, 0, 0.2f);
  expectVector((*read).omnis[0].position, 1, 2, 3);
}

// The background counts only when the file switches it on, and its linear
// colour wins as a material's does.
TEST(Reader3dsBuilt, SolidBackgroundIsReadWhenTheFileUsesIt) {
  const std::string colour =
      chunkBytes(0x1200, chunkBytes(0x0010, floatBytes({0.9f, 0.9f, 0.9f})) +
                             chunkBytes(0x0013, floatBytes({0.25f, 0.5f, 0.75f})));
  // The switch is a chunk without content; its presence alone turns the background on.
  const std::string use = chunkBytes(0x1201, "");
  struct Case {
    const char* what;
    std::string editor;
    int has;
  } cases[] = {
      {"colour and switch", colour + use, 1},
      {"switch before colour", use + colour, 1},
      {"colour without switch", colour, 0},
      {"switch without colour", use, 0},
      {"neither", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadScene read(sceneBytes(c.editor));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ((*read).hasBackground, c.has);
    // The colour is compared only where a background is expected. The stored linear form differs
    // from the 0.9 grey in all three channels, so picking the wrong one shows at once.
    if (c.has) expectVector((*read).background, 0.25f, 0.5f, 0.75f);
  }
}

TEST(Reader3dsBuilt, NodesWithoutIdsAreNumberedInFileOrder) {
  // Numbers by position: "A" is 0, the ambient node 1, "B" 2 and "C" 3. The ambient node must be
  // counted although it is no object node; without it, parent 2 would be "C" itself instead of
  // "B".
  const std::string nodes = node(0xB002, "A", 0xFFFF, -1) + node(0xB001, "$AMBIENT$", 0xFFFF, -1) +
                            node(0xB002, "B", 0, -1) + node(0xB002, "C", 2, -1);
  ReadScene read(sceneBytes("", nodes));
  ASSERT_NE(read.get(), nullptr);
  EXPECT_STREQ(findObjectNode3ds(*read, "B")->parentName, "A");
  EXPECT_STREQ(findObjectNode3ds(*read, "C")->parentName, "B");
}

TEST(Reader3dsBuilt, NodeIdChunksOverrideFileOrder) {
  // The ids contradict the file order on purpose. Counted by position, "A" would be node 0 and
  // become the camera's parent, and id 7 would name no node at all.
  const std::string nodes = node(0xB002, "A", 0xFFFF, 7) + node(0xB002, "B", 7, 0) + node(0xB003, "Cam", 0, 9);
  ReadScene read(sceneBytes("", nodes));
  ASSERT_NE(read.get(), nullptr);
  EXPECT_STREQ(findObjectNode3ds(*read, "B")->parentName, "A");
  ASSERT_EQ((*read).cameraNodeCount, 1);
  EXPECT_STREQ((*read).cameraNodes[0].parentName, "B");
  // No target node of its name: the camera node has no target track.
  EXPECT_EQ((*read).cameraNodes[0].target.keyCount, 0);
  EXPECT_STREQ((*read).cameraNodes[0].targetParentName, "");
}

TEST(Reader3dsBuilt, BareEditorSectionReads) {
  // The editor section stands at the top here, without the main chunk (0x4D4D) around it.
  const std::string bytes = chunkBytes(0x3D3D, chunkBytes(0xAFFF, chunkBytes(0xA000, text("Only"))));
  ReadScene read(bytes);
  ASSERT_NE(read.get(), nullptr);
  EXPECT_NE(findMaterial3ds(*read, "Only"), nullptr);
}

// The tetrahedron's points as stored in 0x4110, its faces in 0x4120 and
// `matrix` in 0x4160, before or after the points.
std::string tetraObject(const char* name, const float matrix[12], bool matrixFirst) {
  std::string points = u16Bytes(4);
  for (const auto& point : written3ds::kTetraPoints) points += floatBytes({point[0], point[1], point[2]});
  std::string faces = u16Bytes(4);
  for (const auto& face : written3ds::kTetraFaces)
    faces += u16Bytes(uint16_t(face[0])) + u16Bytes(uint16_t(face[1])) + u16Bytes(uint16_t(face[2])) + u16Bytes(7);
  std::string matrixBytes;
  for (int i = 0; i < 12; ++i) matrixBytes += f32Bytes(matrix[i]);
  const std::string matrixChunk = chunkBytes(0x4160, matrixBytes);
  const std::string pointChunk = chunkBytes(0x4110, points);
  // With the matrix last, the reader has already met the points before it can know that they need
  // mirroring, so both orders are tried.
  const std::string mesh = matrixFirst ? matrixChunk + pointChunk : pointChunk + matrixChunk;
  return chunkBytes(0x4000, text(name) + chunkBytes(0x4100, mesh + chunkBytes(0x4120, faces)));
}

struct MirrorCase {
  const char* name;
  float matrix[12];  // X axis, Y axis, Z axis, origin
  bool matrixFirst;
  float expected[4][3];
  bool hasObjectSpace;  // false for a flat matrix, which has no inverse
};

// A mesh matrix of negative determinant mirrors the points across the
// mesh's own local YZ plane (the plane through its origin spanned by its Y
// and Z axes), whatever the axes' lengths and the chunk order; any other
// matrix leaves them as stored. Faces stay as stored either way.
TEST(Reader3dsBuilt, MirroredMeshPointsAreMirroredAcrossTheirOwnYzPlane) {
  // The stored points are (5, -2, 3), (7, -2, 3), (5, 0, 3) and (5, -2, 5). Mirroring across x = 1
  // maps x to 2 - x, so 5 becomes -3 and 7 becomes -5. Mirroring across y = -5 maps y to -10 - y,
  // so -2 becomes -8 and 0 becomes -10.
  const MirrorCase cases[] = {
      {"quarter turn about z, moved: as stored", {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, -3, 2}, false,
       {{5, -2, 3}, {7, -2, 3}, {5, 0, 3}, {5, -2, 5}}, true},
      {"flat (determinant 0): as stored", {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1}, false,
       {{5, -2, 3}, {7, -2, 3}, {5, 0, 3}, {5, -2, 5}}, false},
      {"X axis (-2, 0, 0) at x = 1: mirrored across x = 1", {-2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}, false,
       {{-3, -2, 3}, {-5, -2, 3}, {-3, 0, 3}, {-3, -2, 5}}, true},
      {"turned, stretched and moved: mirrored across y = -5", {0, -1, 0, -1, 0, 0, 0, 0, 2, 10, -5, 3}, false,
       {{5, -8, 3}, {7, -8, 3}, {5, -10, 3}, {5, -8, 5}}, true},
      {"the same with the matrix before the points", {0, -1, 0, -1, 0, 0, 0, 0, 2, 10, -5, 3}, true,
       {{5, -8, 3}, {7, -8, 3}, {5, -10, 3}, {5, -8, 5}}, true},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReadScene read(sceneBytes(tetraObject("T", c.matrix, c.matrixFirst)));
    ASSERT_NE(read.get(), nullptr);
    const Mesh3ds* mesh = findMesh3ds(*read, "T");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount, 4);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      expectVector(&mesh->vertices[3 * i], c.expected[i][0], c.expected[i][1], c.expected[i][2]);
    }
    expectTetraFaces(*mesh);
    // The matrix must come back as stored even when the points were mirrored; its determinant
    // stays negative.
    for (int row = 0; row < 4; ++row)
      expectVector(mesh->matrix[row], c.matrix[3 * row], c.matrix[3 * row + 1], c.matrix[3 * row + 2]);
    if (c.hasObjectSpace) {
      // Dividing by a negative determinant turns the volume's sign, and mirroring the points turns
      // it back. For the X axis (-2, 0, 0) the mirrored points enclose -4/3, and -4/3 divided by
      // the determinant -2 is 2/3.
      EXPECT_GT(objectSpaceVolume(*mesh), 0.0);
    }
  }
}

TEST(Reader3dsBuilt, UnknownChunksAnywhereAreSkipped) {
  ScratchDir scratch;
  std::string bytes = writtenFullScene();
  // The content is all 0xFF, so a reader that took it for nested chunks would meet an impossible
  // length and refuse the file.
  const std::string unknown = chunkBytes(0x7777, std::string(13, '\xFF'));
  // Each container is looked up again in the current bytes, because every insertion moves the
  // chunks behind it and makes earlier offsets stale.
  for (int container : {0x4D4D, 0x3D3D, 0xAFFF, 0x4100, 0x4120, 0x4600, 0xB000})
    appendChunk(&bytes, findRaw(bytes, container).start, unknown);
  appendChunk(&bytes, findNode(bytes, 0xB002, "Box").start, unknown);
  ReadScene read(bytes);
  ASSERT_NE(read.get(), nullptr);
  // The totals are those of the untouched scene: nothing was lost after an inserted chunk, and
  // none was taken for a material or a mesh.
  EXPECT_EQ((*read).materialCount, 2);
  EXPECT_EQ((*read).meshCount, 4);
  EXPECT_EQ(findObjectNode3ds(*read, "Box")->morph.keyCount, 3);
}

}  // namespace
