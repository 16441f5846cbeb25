// SPDX-License-Identifier: GPL-2.0-or-later
#include "reader3ds_reference.h"

#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Relative to the largest magnitude in play: a few float roundings through
// an inverse and two matrix products.
constexpr float kMirrorTolerance = 1e-6f;

// Every value below is read from the same bytes or computed the same way
// (2400 / lens, byte / 255, percent / 100), so the floats compare exactly.
void expectFloats(const float* ours, const float* reference, int count, const char* what) {
  // A difference is recorded without leaving the loop, so a single run shows each component that
  // differs, with its index.
  for (int i = 0; i < count; ++i) EXPECT_EQ(ours[i], reference[i]) << what << "[" << i << "]";
}

// Serves both the value tracks and the morph track. The five spline parameters are compared
// whatever the flags say, so for a parameter its key does not store, the reader must hold the same
// value that lib3ds leaves there.
void expectHeader(const SplineKeyHeader& ours, const Lib3dsTcb& reference) {
  EXPECT_EQ(ours.frame, reference.frame);
  EXPECT_EQ(ours.flags, int(reference.flags));
  EXPECT_EQ(ours.tension, reference.tens);
  EXPECT_EQ(ours.continuity, reference.cont);
  EXPECT_EQ(ours.bias, reference.bias);
  EXPECT_EQ(ours.easeTo, reference.ease_to);
  EXPECT_EQ(ours.easeFrom, reference.ease_from);
}

// lib3ds keeps keys in a linked list without a count, so the length comes from walking it. An
// empty track has a null list and gives 0.
template <class Key>
int countKeys(const Key* key) {
  int count = 0;
  for (; key != nullptr; key = key->next) ++count;
  return count;
}

// The per-key value check differs by key type; the walk does not.
void expectValue(const Track3ds& ours, int i, const Lib3dsLin3Key& key) {
  // Values lie flat, three per key: key 2 starts at values[6].
  expectFloats(&ours.values[3 * i], key.value, 3, "value");
}
void expectValue(const Track3ds& ours, int i, const Lib3dsLin1Key& key) { EXPECT_EQ(ours.values[i], key.value); }
// Four floats per key, the angle before the axis: key 2 has its angle at values[8] and its axis at
// values[9] to values[11].
void expectValue(const Track3ds& ours, int i, const Lib3dsQuatKey& key) {
  EXPECT_EQ(ours.values[4 * i], key.angle) << "angle";
  expectFloats(&ours.values[4 * i + 1], key.axis, 3, "axis");
}

// Works for the vector, float and rotation tracks of lib3ds. `valuesPerKey` is what the reader
// must report for the kind of track: 3, 1 or 4, the same stride the matching expectValue overload
// uses.
template <class Track>
void expectTrack(const Track3ds& ours, const Track& reference, int valuesPerKey, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(ours.valuesPerKey, valuesPerKey);
  EXPECT_EQ(ours.flags, int(reference.flags));
  // Must stop here on a mismatch: the walk below follows lib3ds's list and indexes our arrays with
  // it, so a shorter array would be read past its end. Only this function returns; the caller goes
  // on to its next track.
  ASSERT_EQ(ours.keyCount, countKeys(reference.keyL));
  int i = 0;
  for (auto* key = reference.keyL; key != nullptr; key = key->next, ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    expectHeader(ours.headers[i], key->tcb);
    // The key type of the list picks the overload at compile time.
    expectValue(ours, i, *key);
  }
}

// Morph keys carry an object name in place of floats, so they have a walk of their own, with the
// same stop on a differing key count.
void expectMorph(const MorphTrack3ds& ours, const Lib3dsMorphTrack& reference) {
  SCOPED_TRACE("morph");
  EXPECT_EQ(ours.flags, int(reference.flags));
  ASSERT_EQ(ours.keyCount, countKeys(reference.keyL));
  int i = 0;
  for (auto* key = reference.keyL; key != nullptr; key = key->next, ++i) {
    expectHeader(ours.headers[i], key->tcb);
    EXPECT_STREQ(ours.objectNames[i], key->name);
  }
}

// Goes through lib3ds's list and looks each name up in ours. That alone would miss a material only
// the reader has; the comparison of counts at the end catches it.
void expectMaterials(const Scene3ds& ours, Lib3dsFile* reference) {
  int count = 0;
  for (Lib3dsMaterial* material = reference->materials; material != nullptr; material = material->next, ++count) {
    SCOPED_TRACE(material->name);
    const Material3ds* mine = findMaterial3ds(ours, material->name);
    // Leaves the whole function, so after a missing material neither the later ones nor the count
    // are checked.
    ASSERT_NE(mine, nullptr);
    expectFloats(mine->ambient, material->ambient, 3, "ambient");
    expectFloats(mine->diffuse, material->diffuse, 3, "diffuse");
    expectFloats(mine->specular, material->specular, 3, "specular");
    EXPECT_EQ(mine->transparency, material->transparency);
    // Compared as switches: two different nonzero values both mean set.
    EXPECT_EQ(mine->additive != 0, material->additive != 0);
    EXPECT_STREQ(mine->textureMap, material->texture1_map.name);
    EXPECT_STREQ(mine->specularMap, material->specular_map.name);
  }
  EXPECT_EQ(ours.materialCount, count);
}

// lib3ds mirrors the points of a mesh whose matrix turns space inside out
// (negative determinant) as it reads them, and so must the reader. lib3ds
// forms that mirror as a product of float matrices and the reader in
// double, so such points agree to float rounding of the values involved
// rather than bit for bit; all other points are read as stored by both.
void expectPoints(const Mesh3ds& mine, Lib3dsMesh* mesh) {
  // A determinant of exactly zero is not mirrored and takes the exact comparison.
  const bool mirrored = lib3ds_matrix_det(mesh->matrix) < 0.0f;
  // Covers the three axes and the position row but not the fourth column. The position matters
  // because the mirror moves points through it: a mesh far from the origin loses more digits to
  // rounding.
  float scale = 0.0f;  // the largest magnitude the mirror works with
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) scale = std::max(scale, std::fabs(mesh->matrix[row][k]));
  // Relies on expectMesh having checked that both sides have the same number of points.
  for (int i = 0; i < mine.vertexCount; ++i) {
    const float* reference = mesh->pointL[i].pos;
    if (!mirrored) {
      expectFloats(&mine.vertices[3 * i], reference, 3, "point");
      continue;
    }
    // Starts again from the matrix for each point, so one distant point does not loosen the check
    // of the others. With a largest matrix entry of 1 and the point (4, 8, -8), size is 8 and the
    // allowed difference 8e-6.
    float size = scale;
    for (int k = 0; k < 3; ++k) size = std::max(size, std::fabs(reference[k]));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(mine.vertices[3 * i + k], reference[k], kMirrorTolerance * size) << "point[" << i << "]";
  }
}

// lib3ds keeps a material name per face rather than the groups; the first
// group's material is the one its faces carry, and a mesh has a group
// exactly when some face carries a material.
void expectFirstGroup(const Mesh3ds& mine, Lib3dsMesh* mesh) {
  // Faces without a material have an empty name and are left out, so an empty set means that no
  // face carries one.
  std::set<std::string> faceMaterials;
  for (Lib3dsDword i = 0; i < mesh->faces; ++i)
    if (mesh->faceL[i].material[0] != '\0') faceMaterials.insert(mesh->faceL[i].material);
  EXPECT_EQ(mine.hasMaterialGroup != 0, !faceMaterials.empty());
  if (mine.hasMaterialGroup) {
    // Asks for membership, not equality, since the faces do not tell which group came first in the
    // file. For a mesh with faces in "Wood" and "Glow" either name passes.
    EXPECT_EQ(faceMaterials.count(mine.firstMaterial), 1u) << mine.firstMaterial;
  }
}

// Each count is asserted before the loop that depends on it, because the loops index lib3ds's
// arrays with our counts.
void expectMesh(const Mesh3ds& mine, Lib3dsMesh* mesh) {
  ASSERT_EQ(mine.vertexCount, int(mesh->points));
  expectPoints(mine, mesh);
  ASSERT_EQ(mine.texelCount, int(mesh->texels));
  // Two floats per mapping coordinate, so coordinate 3 starts at texels[6].
  for (int i = 0; i < mine.texelCount; ++i) expectFloats(&mine.texels[2 * i], mesh->texelL[i], 2, "texel");
  ASSERT_EQ(mine.faceCount, int(mesh->faces));
  for (int i = 0; i < mine.faceCount; ++i) {
    for (int corner = 0; corner < 3; ++corner) EXPECT_EQ(mine.faces[3 * i + corner], mesh->faceL[i].points[corner]);
    EXPECT_EQ(mine.faceFlags[i], mesh->faceL[i].flags);
  }
  // Only the first three columns are compared; lib3ds's matrix has a fourth that the reader's rows
  // are not checked against.
  for (int row = 0; row < 4; ++row) expectFloats(mine.matrix[row], mesh->matrix[row], 3, "matrix");
  expectFirstGroup(mine, mesh);
}

void expectMeshes(const Scene3ds& ours, Lib3dsFile* reference) {
  int count = 0;
  for (Lib3dsMesh* mesh = reference->meshes; mesh != nullptr; mesh = mesh->next, ++count) {
    SCOPED_TRACE(mesh->name);
    const Mesh3ds* mine = findMesh3ds(ours, mesh->name);
    ASSERT_NE(mine, nullptr);
    // An assertion that fails inside returns from expectMesh only, so the remaining meshes and the
    // count are still checked.
    expectMesh(*mine, mesh);
  }
  EXPECT_EQ(ours.meshCount, count);
}

// Returns the first light of that name, or null, which the caller turns into a failure.
const Light3ds* findLight(const Light3ds* lights, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(lights[i].name, name) == 0) return &lights[i];
  return nullptr;
}

// lib3ds reads the attenuation chunk, which has no data, as a float from
// the bytes after it; the switch is checked on written scenes instead.
void expectLights(const Scene3ds& ours, Lib3dsFile* reference) {
  int count = 0;
  for (Lib3dsLight* light = reference->lights; light != nullptr; light = light->next, ++count) {
    SCOPED_TRACE(light->name);
    // lib3ds has one list for both kinds of light, the reader an array for each. Searching only
    // the array that fits lib3ds's kind makes a light filed under the wrong kind show up as
    // missing.
    const Light3ds* mine = light->spot_light ? findLight(ours.spots, ours.spotCount, light->name)
                                             : findLight(ours.omnis, ours.omniCount, light->name);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->isSpot != 0, light->spot_light != 0);
    expectFloats(mine->position, light->position, 3, "position");
    expectFloats(mine->color, light->color, 3, "color");
    EXPECT_EQ(mine->outerRange, light->outer_range);
    // An omni ends here: target, hotspot and falloff are compared for spots only.
    if (!light->spot_light) continue;
    expectFloats(mine->target, light->spot, 3, "target");
    EXPECT_EQ(mine->hotspot, light->hot_spot);
    EXPECT_EQ(mine->falloff, light->fall_off);
  }
  // The reader's two arrays together must account for lib3ds's single list.
  EXPECT_EQ(ours.omniCount + ours.spotCount, count);
}

void expectCameras(const Scene3ds& ours, Lib3dsFile* reference) {
  int count = 0;
  for (Lib3dsCamera* camera = reference->cameras; camera != nullptr; camera = camera->next, ++count) {
    SCOPED_TRACE(camera->name);
    const Camera3ds* mine = nullptr;
    for (int i = 0; i < ours.cameraCount; ++i)
      if (std::strcmp(ours.cameras[i].name, camera->name) == 0) mine = &ours.cameras[i];
    ASSERT_NE(mine, nullptr);
    expectFloats(mine->position, camera->position, 3, "position");
    expectFloats(mine->target, camera->target, 3, "target");
    EXPECT_EQ(mine->roll, camera->roll);
    EXPECT_EQ(mine->fov, camera->fov);
    EXPECT_EQ(mine->nearRange, camera->near_range);
    EXPECT_EQ(mine->farRange, camera->far_range);
  }
  EXPECT_EQ(ours.cameraCount, count);
}

// ---------------------------------------------------------------- nodes
struct ReferenceNode {
  // Borrowed from the Lib3dsFile, as is the parent, so the list must not outlive it.
  Lib3dsNode* node;
  // The node under which the walk found this one, null at the top level.
  Lib3dsNode* parent;
};

// Flattens the tree depth first: the loop takes the siblings, the recursion the children, so a
// node comes before everything below it. The top-level call passes a null parent.
void collectNodes(Lib3dsNode* first, Lib3dsNode* parent, std::vector<ReferenceNode>* out) {
  for (Lib3dsNode* node = first; node != nullptr; node = node->next) {
    out->push_back({node, parent});
    collectNodes(node->childs, node, out);
  }
}

// Builds the name the reader files a node under: "Box" stays "Box", while "$$$DUMMY" with instance
// "left" becomes "$$$DUMMY.left". A null node gives an empty string, which is what a top-level
// node must have as its parent name.
std::string listNameOf(const Lib3dsNode* node) {
  if (node == nullptr) return "";
  std::string name = node->name;
  // The node data is a union, so the type has to be tested before the instance is read.
  if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0] != '\0')
    name += std::string(".") + node->data.object.instance;
  return name;
}

// The type is part of the search because a camera node and its target node share one name. The
// result points into the vector and holds only while that is unchanged.
const ReferenceNode* findReference(const std::vector<ReferenceNode>& nodes, Lib3dsNodeTypes type, const char* name) {
  for (const ReferenceNode& node : nodes)
    if (node.node->type == type && std::strcmp(node.node->name, name) == 0) return &node;
  return nullptr;
}

void expectObjectNode(const Scene3ds& ours, const ReferenceNode& reference) {
  const Lib3dsObjectData& data = reference.node->data.object;
  const std::string listName = listNameOf(reference.node);
  SCOPED_TRACE(listName);
  // Looked up by list name, since several dummies can share the plain name and differ only in
  // their instance.
  const ObjectNode3ds* mine = findObjectNode3ds(ours, listName.c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_STREQ(mine->name, reference.node->name);
  EXPECT_STREQ(mine->instance, data.instance);
  EXPECT_EQ(mine->parentName, listNameOf(reference.parent));
  expectFloats(mine->pivot, data.pivot, 3, "pivot");
  expectTrack(mine->position, data.pos_track, 3, "position");
  expectTrack(mine->rotation, data.rot_track, 4, "rotation");
  expectTrack(mine->scale, data.scl_track, 3, "scale");
  expectMorph(mine->morph, data.morph_track);
}

// A camera or spot node's target, from the target node of its name.
void expectTarget(const char* parentName, const Track3ds& track, const std::vector<ReferenceNode>& nodes,
                  Lib3dsNodeTypes type, const char* name) {
  const ReferenceNode* target = findReference(nodes, type, name);
  // A camera or spot without its target node in lib3ds's tree fails here, before the pointer is
  // used.
  ASSERT_NE(target, nullptr);
  // One side is a std::string, so this compares the text and not the pointers.
  EXPECT_EQ(parentName, listNameOf(target->parent));
  // Both target kinds have a position track, but in different union members, so the type selects
  // which one is read.
  expectTrack(track, type == LIB3DS_TARGET_NODE ? target->node->data.target.pos_track
                                                : target->node->data.spot.pos_track,
              3, "target");
}

// The reader joins a camera node and its target node into one record where lib3ds has two nodes.
// The full list is passed in so that the second can be found anywhere in the tree.
void expectCameraNode(const Scene3ds& ours, const ReferenceNode& reference, const std::vector<ReferenceNode>& all) {
  SCOPED_TRACE(reference.node->name);
  const CameraNode3ds* mine = nullptr;
  for (int i = 0; i < ours.cameraNodeCount && mine == nullptr; ++i)
    if (std::strcmp(ours.cameraNodes[i].name, reference.node->name) == 0) mine = &ours.cameraNodes[i];
  ASSERT_NE(mine, nullptr);
  const Lib3dsCameraData& data = reference.node->data.camera;
  EXPECT_EQ(mine->parentName, listNameOf(reference.parent));
  expectTrack(mine->position, data.pos_track, 3, "position");
  expectTrack(mine->fov, data.fov_track, 1, "fov");
  expectTrack(mine->roll, data.roll_track, 1, "roll");
  expectTarget(mine->targetParentName, mine->target, all, LIB3DS_TARGET_NODE, reference.node->name);
}

const LightNode3ds* findLightNode(const LightNode3ds* nodes, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(nodes[i].name, name) == 0) return &nodes[i];
  return nullptr;
}

// lib3ds gives omnis and spots the same node type, so the name is tried among our omni nodes first
// and then among the spot nodes.
void expectLightNode(const Scene3ds& ours, const ReferenceNode& reference, const std::vector<ReferenceNode>& all) {
  SCOPED_TRACE(reference.node->name);
  const char* name = reference.node->name;
  const LightNode3ds* mine = findLightNode(ours.omniNodes, ours.omniNodeCount, name);
  if (mine == nullptr) mine = findLightNode(ours.spotNodes, ours.spotNodeCount, name);
  ASSERT_NE(mine, nullptr);
  const Lib3dsLightData& data = reference.node->data.light;
  EXPECT_EQ(mine->parentName, listNameOf(reference.parent));
  expectTrack(mine->position, data.pos_track, 3, "position");
  expectTrack(mine->color, data.col_track, 3, "color");
  // These three are compared for omnis too. Where lib3ds has no keys, ours must have a key count
  // of 0 and still report one value per key.
  expectTrack(mine->hotspot, data.hotspot_track, 1, "hotspot");
  expectTrack(mine->falloff, data.falloff_track, 1, "falloff");
  expectTrack(mine->roll, data.roll_track, 1, "roll");
  // Whether a target is expected rests on the reader's own flag, as the lib3ds light node does not
  // say. An omni taken for a spot then fails on the missing target node.
  if (mine->isSpot) expectTarget(mine->targetParentName, mine->target, all, LIB3DS_SPOT_NODE, name);
}

void expectNodes(const Scene3ds& ours, Lib3dsFile* reference) {
  std::vector<ReferenceNode> nodes;
  // The whole tree is collected before any check, because a target may hang from a different
  // parent than its camera or light.
  collectNodes(reference->nodes, nullptr, &nodes);
  int objects = 0, cameras = 0, lights = 0;
  for (const ReferenceNode& node : nodes) {
    // Target nodes are not counted or visited here; they are checked through the camera or spot
    // that owns them. Other node types pass without a check.
    if (node.node->type == LIB3DS_OBJECT_NODE) {
      ++objects;
      expectObjectNode(ours, node);
    } else if (node.node->type == LIB3DS_CAMERA_NODE) {
      ++cameras;
      expectCameraNode(ours, node, nodes);
    } else if (node.node->type == LIB3DS_LIGHT_NODE) {
      ++lights;
      expectLightNode(ours, node, nodes);
    }
  }
  EXPECT_EQ(ours.objectNodeCount, objects);
  EXPECT_EQ(ours.cameraNodeCount, cameras);
  EXPECT_EQ(ours.omniNodeCount + ours.spotNodeCount, lights);
}

}  // namespace

// Each helper's assertions return from that helper only, so a failure among the materials still
// lets meshes, lights, cameras and nodes be compared. `reference` is not freed; it stays with the
// caller.
void expectMatchesLib3ds(const Scene3ds& ours, Lib3dsFile* reference) {
  ASSERT_NE(reference, nullptr);
  expectMaterials(ours, reference);
  expectMeshes(ours, reference);
  expectLights(ours, reference);
  expectCameras(ours, reference);
  expectNodes(ours, reference);
}
