// SPDX-License-Identifier: GPL-2.0-or-later
// Node animators on hand-made node records: local matrices, parents by
// name, morph key choice, lights and cameras.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/material.h"
#include "scene/node_animators.h"
#include "scene/mesh_object.h"
#include "support/test_support.h"

namespace {

// Keeps the arrays a Track3ds points into.
struct TrackData {
  // The first field of a header is the key's frame.
  std::vector<SplineKeyHeader> headers;
  // Values of all keys lie one after another, in the order of the headers.
  std::vector<float> values;
  Track3ds track{};
};

// Makes a track with a single key at frame 0, so it has the same value at whatever frame a test
// asks for. The vector owns the data through unique_ptr, so the returned pointer stays good when
// the vector grows.
TrackData* constantTrack(std::vector<std::unique_ptr<TrackData>>* keep, std::vector<float> value) {
  auto data = std::make_unique<TrackData>();
  data->headers = {SplineKeyHeader{0, 0, 0, 0, 0, 0, 0}};
  data->values = std::move(value);
  // The 1 is the number of keys, and the last field is the number of floats per key: 3 for a
  // position, 4 for a rotation. The pointers are taken only after both vectors are filled, as
  // filling them later could move their storage.
  data->track = Track3ds{0, 1, data->headers.data(), data->values.data(), static_cast<int>(data->values.size())};
  keep->push_back(std::move(data));
  return keep->back().get();
}

// One float per key, a at frame 0 and b at frame 10, for values that must change with time.
TrackData* twoKeyTrack(std::vector<std::unique_ptr<TrackData>>* keep, float a, float b) {
  auto data = std::make_unique<TrackData>();
  data->headers = {SplineKeyHeader{0, 0, 0, 0, 0, 0, 0}, SplineKeyHeader{10, 0, 0, 0, 0, 0, 0}};
  data->values = {a, b};
  data->track = Track3ds{0, 2, data->headers.data(), data->values.data(), 1};
  keep->push_back(std::move(data));
  return keep->back().get();
}

class NodeTest : public ::testing::Test {
 protected:
  // Builds a record whose three tracks are constant. The copied tracks still point into the arrays
  // held by keep, so a record must not be used after the fixture is gone.
  ObjectNode3ds node(const char* name, const char* instance, const char* parent, std::vector<float> position,
                     float scale = 1.0f) {
    // Zeroing leaves the morph track without keys unless a test fills it in.
    ObjectNode3ds n{};
    std::strcpy(n.name, name);
    std::strcpy(n.instance, instance);
    std::strcpy(n.parentName, parent);
    n.position = constantTrack(&keep, std::move(position))->track;
    n.scale = constantTrack(&keep, {scale, scale, scale})->track;
    // This value means no turn, which is why the tests can expect zeros off the diagonal.
    n.rotation = constantTrack(&keep, {0, 0, 0, 1})->track;
    return n;
  }
  // The fixture keeps the mesh and frees it in TearDown, so a test destroys only the nodes it made
  // and never the mesh.
  GlObject* meshNamed(const char* name) {
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t f[3] = {0, 1, 2};
    const float file[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    GlObject* o = GlObject::createMesh(name, 3, v, nullptr, 1, f, &material, file, Vector3{});
    meshes.push_back(o);
    return o;
  }
  void TearDown() override {
    for (GlObject* o : meshes) GlObject::destroy(o);
  }

  ScratchDir dir;
  Material material;
  std::vector<std::unique_ptr<TrackData>> keep;
  std::vector<GlObject*> meshes;
};

TEST_F(NodeTest, RootNodeScalesThenMoves) {
  GlObject* mesh = meshNamed("box");
  ObjectNode3ds n = node("box", "", "", {1, 2, 3}, 2.0f);
  KObj* k = createKObj(&mesh, 1, &n);
  // Evaluating reads the tracks at a frame and composing then builds the world matrix from the
  // result, so the two must run in this order.
  evaluateKObj(k, 5.0f);
  composeKObj(k, NodeSet{&k, 1, nullptr, 0});
  const float* m = mesh->worldMatrix.m;
  EXPECT_FLOAT_EQ(m[0], 2);
  EXPECT_FLOAT_EQ(m[5], 2);
  EXPECT_FLOAT_EQ(m[10], 2);
  EXPECT_FLOAT_EQ(m[1], 0);
  // The position stays (1,2,3) beside a scale of 2; moving before scaling would have given
  // (2,4,6).
  EXPECT_FLOAT_EQ(m[3], 1);
  EXPECT_FLOAT_EQ(m[7], 2);
  EXPECT_FLOAT_EQ(m[11], 3);
  destroyKObj(k);
}

TEST_F(NodeTest, ChildFollowsItsDummyParentByInstanceName) {
  GlObject* mesh = meshNamed("ball");
  ObjectNode3ds dummyRecord = node("$$$DUMMY", "box", "", {10, 0, 0}, 2.0f);
  // A dummy parent is named as its name, a dot and its instance name, since several dummies share
  // the name $$$DUMMY.
  ObjectNode3ds childRecord = node("ball", "", "$$$DUMMY.box", {1, 0, 0});
  KDummy* dummy = createKDummy(&dummyRecord);
  KObj* child = createKObj(&mesh, 1, &childRecord);
  evaluateKDummy(dummy, 0);
  evaluateKObj(child, 0);
  composeKObj(child, NodeSet{&child, 1, &dummy, 1});
  // The child's offset is scaled by the parent, then moved with it.
  EXPECT_FLOAT_EQ(mesh->worldMatrix.m[3], 12);
  // The child's own scale is 1, so the 2 comes from the parent.
  EXPECT_FLOAT_EQ(mesh->worldMatrix.m[0], 2);

  FatalTrap trap;
  // A second dummy from the same record has the same name and instance, which makes the parent
  // ambiguous; this must be fatal rather than settled by taking the first match.
  KDummy* twin = createKDummy(&dummyRecord);
  KDummy* two[2] = {dummy, twin};
  try {
    composeKObj(child, NodeSet{&child, 1, two, 2});
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "More than one parent found ! (dummys) ");
  }
  try {
    // With no dummies in the set the same parent name matches nothing, and the message names the
    // dummy list, not the objects.
    composeKObj(child, NodeSet{&child, 1, nullptr, 0});
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Parent not found ! (dummys)");
  }
  destroyKDummy(twin);
  destroyKDummy(dummy);
  destroyKObj(child);
}

TEST_F(NodeTest, MissingObjectParentIsFatal) {
  GlObject* mesh = meshNamed("ball");
  // A parent name without the dummy prefix is looked up among the object nodes, and the only one
  // in the set is the node itself.
  ObjectNode3ds record = node("ball", "", "nobody", {0, 0, 0});
  KObj* k = createKObj(&mesh, 1, &record);
  evaluateKObj(k, 0);
  FatalTrap trap;
  try {
    composeKObj(k, NodeSet{&k, 1, nullptr, 0});
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Parent not found ! (objects)");
  }
  ObjectNode3ds orphan = node("ghost", "", "", {0, 0, 0});
  EXPECT_THROW(createKObj(&mesh, 1, &orphan), FatalExit);  // no mesh of that name
  destroyKObj(k);
}

TEST_F(NodeTest, MorphKeysPickSourceTargetAndFraction) {
  GlObject* meshes3[3] = {meshNamed("A"), meshNamed("B"), meshNamed("C")};
  ObjectNode3ds records[3] = {node("A", "", "", {0, 0, 0}), node("B", "", "", {0, 0, 0}), node("C", "", "", {0, 0, 0})};
  // Keys at frames 0, 10 and 20 pair up by position with the names A, B and C below.
  SplineKeyHeader headers[3] = {{0, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0}, {20, 0, 0, 0, 0, 0, 0}};
  char names[3][kName3ds] = {"A", "B", "C"};
  records[0].morph = MorphTrack3ds{0, 3, headers, names};
  KObj* nodes[3];
  // Each node is given all three meshes and finds its own by name.
  for (int i = 0; i < 3; ++i) nodes[i] = createKObj(meshes3, 3, &records[i]);
  struct Case {
    float frame;
    const char* source;
    const char* target;
    float fraction;
  };
  // Exactly on a key, source and target are the same shape with fraction 0. Frames outside the
  // keys hold the nearest end: 35 stays on C and -5 on A.
  for (const Case& c : {Case{10, "B", "B", 0}, Case{20, "C", "C", 0}, Case{35, "C", "C", 0}, Case{-5, "A", "A", 0}}) {
    evaluateKObj(nodes[0], c.frame);
    EXPECT_STREQ(nodes[0]->morphSource, c.source) << c.frame;
    EXPECT_STREQ(nodes[0]->morphTarget, c.target) << c.frame;
    EXPECT_NEAR(nodes[0]->morphFraction, c.fraction, 1e-5) << c.frame;
    // Composing the first node may need the shapes named by its morph keys, so all nodes are
    // evaluated before it.
    for (KObj* n : nodes) evaluateKObj(n, c.frame);
    composeKObj(nodes[0], NodeSet{nodes, 3, nullptr, 0});
  }
  // Frame 12.5 is a quarter of the way from key 10 to key 20, but only the open range 0 to 1 is
  // required of the fraction, not 0.25 itself.
  evaluateKObj(nodes[0], 12.5f);  // between B and C
  EXPECT_STREQ(nodes[0]->morphSource, "B");
  EXPECT_STREQ(nodes[0]->morphTarget, "C");
  EXPECT_GT(nodes[0]->morphFraction, 0.0f);
  EXPECT_LT(nodes[0]->morphFraction, 1.0f);
  for (KObj* n : nodes) destroyKObj(n);
}

TEST_F(NodeTest, LightColoursAndCameraRoll) {
  Light omni;
  std::strcpy(omni.name, "lamp");
  Light* lights[1] = {&omni};
  LightNode3ds lightNode{};
  std::strcpy(lightNode.name, "lamp");
  lightNode.position = constantTrack(&keep, {0, 0, 10})->track;
  lightNode.color = constantTrack(&keep, {1, 0.5f, 0})->track;
  KLight* kl = createKLight(lights, 1, &lightNode, nullptr);
  evaluateKLight(kl, 3);
  applyKLight(kl, NodeSet{});
  // One colour track feeds all three terms: a green of 0.5 gives ambient 0.05, diffuse 0.5 and
  // specular 0.0625.
  EXPECT_FLOAT_EQ(omni.ambient[1], 0.05f);
  EXPECT_FLOAT_EQ(omni.diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(omni.specular[1], 0.0625f);
  EXPECT_FLOAT_EQ(omni.position.z, 10);
  destroyKLight(kl);

  Camera camera;
  std::strcpy(camera.name, "cam");
  Camera* cameras[1] = {&camera};
  CameraNode3ds camNode{};
  std::strcpy(camNode.name, "cam");
  camNode.position = constantTrack(&keep, {0, -10, 0})->track;
  camNode.target = constantTrack(&keep, {0, 0, 0})->track;
  camNode.fov = constantTrack(&keep, {60})->track;
  camNode.roll = twoKeyTrack(&keep, 0, 90)->track;
  KCam* kc = createKCam(cameras, 1, &camNode);
  evaluateKCam(kc, 0);
  // An empty node set is enough, because neither this camera nor the light above names a parent.
  applyKCam(kc, NodeSet{});
  EXPECT_NEAR(camera.up.x, 0, 1e-6);
  EXPECT_NEAR(camera.up.z, 1, 1e-6);
  EXPECT_FLOAT_EQ(camera.fov, 60);
  evaluateKCam(kc, 10);
  applyKCam(kc, NodeSet{});
  // The camera looks along +y, so the 90 degree roll at frame 10 swings up from +z to -x, the
  // viewer's left. A roll with the wrong sign would give +1.
  EXPECT_NEAR(camera.up.x, -1, 1e-6);
  EXPECT_NEAR(camera.up.z, 0, 1e-6);
  destroyKCam(kc);

  FatalTrap trap;
  try {
    // The same light record was accepted above with a null last argument; adding a second record
    // for this light is a fatal error.
    createKLight(lights, 1, &lightNode, &lightNode);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Bad value !");
  }
  EXPECT_THROW(createKLight(lights, 1, nullptr, nullptr), FatalExit);
  // With a camera count of 0 the name "cam" cannot be matched, although the array does hold it.
  EXPECT_THROW(createKCam(cameras, 0, &camNode), FatalExit);
}

}  // namespace
