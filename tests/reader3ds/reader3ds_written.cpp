// SPDX-License-Identifier: GPL-2.0-or-later
#include "reader3ds_written.h"

#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstdio>
#include <cstring>

#include "reader3ds_raw.h"
#include "support/test_support.h"

namespace {

// One fixed name serves both saving and loading. Each removes the file when done, so uses in the
// same folder must follow one another and not overlap.
constexpr const char* kScratchName = "lib3ds_scratch.3ds";

// The name is set before the insertion because lib3ds sorts its list by it. The file owns the
// material from then on; the returned pointer is for filling in the rest before saving.
Lib3dsMaterial* addMaterial(Lib3dsFile* file, const char* name) {
  Lib3dsMaterial* material = lib3ds_material_new();
  std::strcpy(material->name, name);
  lib3ds_file_insert_material(file, material);
  return material;
}

void addMaterials(Lib3dsFile* file) {
  Lib3dsMaterial* wood = addMaterial(file, "Wood");
  // Every component is a multiple of 0.2 and so falls on a whole byte (0.4 * 255 = 102), which
  // lets a colour survive being stored in bytes.
  const float ambient[] = {0.2f, 0.4f, 0.6f}, diffuse[] = {0.8f, 0.6f, 0.2f}, specular[] = {1.0f, 1.0f, 0.0f};
  std::memcpy(wood->ambient, ambient, sizeof ambient);
  std::memcpy(wood->diffuse, diffuse, sizeof diffuse);
  std::memcpy(wood->specular, specular, sizeof specular);
  wood->transparency = written3ds::kTransparency;
  std::strcpy(wood->texture1_map.name, "wood.jpg");
  std::strcpy(wood->specular_map.name, "env.gif");
  addMaterial(file, "Glow")->additive = LIB3DS_TRUE;
}

// A mesh of `vertices` points along a ramp and `faces` faces fanned from
// vertex 0, with `texels` mapping coordinates.
Lib3dsMesh* addMesh(Lib3dsFile* file, const char* name, int vertices, int texels, int faces) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name);
  lib3ds_mesh_new_point_list(mesh, Lib3dsDword(vertices));
  for (int i = 0; i < vertices; ++i) {
    // Vertex 3 is (3, 4.5, -6). All coordinates are exact in a float, so they can be compared
    // without a tolerance.
    const float point[] = {float(i), float(i * i) * 0.5f, -float(i) * 2.0f};
    std::memcpy(mesh->pointL[i].pos, point, sizeof point);
  }
  // With no texels the list is not created, which gives a mesh without mapping.
  if (texels > 0) lib3ds_mesh_new_texel_list(mesh, Lib3dsDword(texels));
  for (int i = 0; i < texels; ++i) {
    mesh->texelL[i][0] = 0.25f * float(i);
    mesh->texelL[i][1] = 0.75f - 0.125f * float(i);
  }
  lib3ds_mesh_new_face_list(mesh, Lib3dsDword(faces));
  for (int i = 0; i < faces; ++i) {
    mesh->faceL[i].points[0] = 0;
    // Needs at least 3 vertices, or the remainder would be taken by zero. With 8 vertices the fan
    // has 6 triangles: face 5 is (0, 6, 7) and face 6 starts over at (0, 1, 2), so indices stay in
    // range for any number of faces.
    mesh->faceL[i].points[1] = Lib3dsWord(1 + i % (vertices - 2));
    mesh->faceL[i].points[2] = Lib3dsWord(2 + i % (vertices - 2));
    // Runs through all eight combinations of the low three bits once there are 8 faces.
    mesh->faceL[i].flags = Lib3dsWord(i % 8);
  }
  // The file takes the mesh itself, not a copy, so callers can still set materials and matrix
  // through the returned pointer.
  lib3ds_file_insert_mesh(file, mesh);
  return mesh;
}

void addMeshes(Lib3dsFile* file) {
  Lib3dsMesh* box = addMesh(file, "Box", 8, 8, 12);
  // Faces 0 to 5 get "Wood" and 6 to 11 "Glow", which makes the two material groups.
  for (int i = 0; i < 12; ++i) std::strcpy(box->faceL[i].material, i < 6 ? "Wood" : "Glow");
  // Row 3 is the position. Moving the mesh leaves the determinant alone, so its points are not
  // mirrored.
  box->matrix[3][0] = 10.0f;
  box->matrix[3][1] = -5.0f;
  box->matrix[3][2] = 2.5f;
  std::strcpy(addMesh(file, "Child", 3, 3, 1)->faceL[0].material, "Glow");
  // No face gets a material, which covers a mesh without a material group.
  addMesh(file, "Leaf", 4, 4, 2);
  // A mirroring matrix: lib3ds mirrors such points as it writes and reads.
  addMesh(file, "Mirror", 5, 0, 3)->matrix[0][0] = -1.0f;
}

// The tetrahedron under a mesh matrix turned 30 degrees about z, its axes
// stretched by 2, 1 and 0.5 (the first one negated when `mirrored`) and
// moved to (4, -3, 2).
void addTetrahedron(Lib3dsFile* file, const char* name, bool mirrored) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name);
  lib3ds_mesh_new_point_list(mesh, 4);
  for (int i = 0; i < 4; ++i) std::memcpy(mesh->pointL[i].pos, written3ds::kTetraPoints[i], sizeof(float) * 3);
  lib3ds_mesh_new_face_list(mesh, 4);
  for (int i = 0; i < 4; ++i) {
    for (int corner = 0; corner < 3; ++corner)
      mesh->faceL[i].points[corner] = Lib3dsWord(written3ds::kTetraFaces[i][corner]);
    mesh->faceL[i].flags = Lib3dsWord(7);
  }
  // Cosine and sine of 30 degrees. Only the sign of the first axis differs between the two copies,
  // so the determinant is 2 * 1 * 0.5 = 1 for the upright one and -1 for the mirrored one.
  const float c = 0.8660254f, s = 0.5f, x = mirrored ? -2.0f : 2.0f;
  const float axes[4][3] = {{x * c, x * s, 0}, {-s, c, 0}, {0, 0, 0.5f}, {4, -3, 2}};
  // Copies three floats per row; the fourth column keeps what lib3ds_mesh_new put there.
  for (int row = 0; row < 4; ++row) std::memcpy(mesh->matrix[row], axes[row], sizeof axes[row]);
  lib3ds_file_insert_mesh(file, mesh);
}

void addCameraAndLights(Lib3dsFile* file) {
  Lib3dsCamera* camera = lib3ds_camera_new("Cam");
  const float position[] = {0, -100, 20}, target[] = {0, 0, 5};
  std::memcpy(camera->position, position, sizeof position);
  std::memcpy(camera->target, target, sizeof target);
  camera->roll = 90.0f;
  // The file holds a lens length, not an angle: 60 degrees is 2400 / 60 = 40, which converts back
  // to exactly 60.
  camera->fov = written3ds::kCameraFov;
  camera->near_range = 0.5f;
  camera->far_range = 1000.0f;
  lib3ds_file_insert_camera(file, camera);

  Lib3dsLight* lamp = lib3ds_light_new("Lamp");
  const float lampAt[] = {30, 40, 50}, lampColor[] = {0.5f, 0.5f, 1.0f};
  std::memcpy(lamp->position, lampAt, sizeof lampAt);
  std::memcpy(lamp->color, lampColor, sizeof lampColor);
  lamp->attenuation = 1.0f;
  lamp->outer_range = written3ds::kOuterRange;
  lib3ds_file_insert_light(file, lamp);

  Lib3dsLight* spot = lib3ds_light_new("Spot");
  const float spotAt[] = {-10, 0, 80}, spotTarget[] = {0, 0, 0}, spotColor[] = {1, 0.5f, 0};
  std::memcpy(spot->position, spotAt, sizeof spotAt);
  std::memcpy(spot->spot, spotTarget, sizeof spotTarget);
  std::memcpy(spot->color, spotColor, sizeof spotColor);
  // This switch is what makes the light a spot; "Lamp" leaves it unset and stays an omni.
  spot->spot_light = LIB3DS_TRUE;
  spot->hot_spot = written3ds::kHotspot;
  spot->fall_off = written3ds::kFalloff;
  lib3ds_file_insert_light(file, spot);
}

// The five values differ from one another and are exact in a float, so two swapped fields show up
// in a comparison. The flags decide which of them reach the file: 0x05 has bits 0 and 2 set and
// stores tension and bias only, 0 stores none.
void setTcb(Lib3dsTcb* tcb, int frame, int flags) {
  tcb->frame = frame;
  tcb->flags = Lib3dsWord(flags);
  tcb->tens = 0.5f;
  tcb->cont = -0.25f;
  tcb->bias = 0.125f;
  tcb->ease_to = 0.75f;
  tcb->ease_from = 0.375f;
}

// The track takes over the key and keeps its keys in frame order.
void addVectorKey(Lib3dsLin3Track* track, int frame, int flags, float x, float y, float z) {
  Lib3dsLin3Key* key = lib3ds_lin3_key_new();
  setTcb(&key->tcb, frame, flags);
  key->value[0] = x;
  key->value[1] = y;
  key->value[2] = z;
  lib3ds_lin3_track_insert(track, key);
}

void addFloatKey(Lib3dsLin1Track* track, int frame, float value) {
  Lib3dsLin1Key* key = lib3ds_lin1_key_new();
  setTcb(&key->tcb, frame, 0);
  key->value = value;
  lib3ds_lin1_track_insert(track, key);
}

// The angle is in radians, about the axis (x, y, z).
void addRotationKey(Lib3dsQuatTrack* track, int frame, int flags, float angle, float x, float y, float z) {
  Lib3dsQuatKey* key = lib3ds_quat_key_new();
  setTcb(&key->tcb, frame, flags);
  key->angle = angle;
  key->axis[0] = x;
  key->axis[1] = y;
  key->axis[2] = z;
  lib3ds_quat_track_insert(track, key);
}

// Name and ids are set before the insertion, which uses them: the parent id to find the node to
// hang this one from, the name to sort it among its siblings. Parents therefore have to be added
// before their children.
Lib3dsNode* addNode(Lib3dsFile* file, Lib3dsNode* node, const char* name, int id, int parent) {
  std::strcpy(node->name, name);
  node->node_id = Lib3dsWord(id);
  node->parent_id = Lib3dsWord(parent);
  lib3ds_file_insert_node(file, node);
  return node;
}

Lib3dsNode* addObjectNode(Lib3dsFile* file, const char* name, const char* instance, int id, int parent) {
  Lib3dsNode* node = addNode(file, lib3ds_node_new_object(), name, id, parent);
  std::strcpy(node->data.object.instance, instance);
  // The id goes into the pivot and the first position so that nodes can be told apart: node 3 has
  // pivot x 3 and position (3, 2, 3).
  node->data.object.pivot[0] = float(id);
  node->data.object.pivot[2] = -1.5f;
  addVectorKey(&node->data.object.pos_track, 0, 0, float(id), 2, 3);
  addRotationKey(&node->data.object.rot_track, 0, 0, 0, 0, 0, 1);
  addVectorKey(&node->data.object.scl_track, 0, 0, 1, 1, 1);
  return node;
}

void addObjectNodes(Lib3dsFile* file) {
  Lib3dsNode* box = addObjectNode(file, "Box", "", 0, LIB3DS_NO_PARENT);
  // The flag words vary from key to key, from all five spline values (0x1F) down to one (0x02), so
  // that the reader has to step over records of different lengths.
  addVectorKey(&box->data.object.pos_track, 20, 0x1F, 5, 6, 7);
  addVectorKey(&box->data.object.pos_track, 40, 0x05, -5, 0, 1);
  addRotationKey(&box->data.object.rot_track, 25, 0x0A, 1.5f, 0.6f, 0.8f, 0);
  // A full turn. As an orientation it equals no turn at all, so the angle itself has to come
  // through the reader.
  addRotationKey(&box->data.object.rot_track, 50, 0x10, 6.2831855f, 0, 1, 0);
  addVectorKey(&box->data.object.scl_track, 30, 0x02, 2, 2, 2);
  // The two dummies share a name and differ only by instance. With "Leaf" under "right" and
  // "right" under "left", the tree is three levels deep.
  addObjectNode(file, "$$$DUMMY", "left", 1, LIB3DS_NO_PARENT);
  addObjectNode(file, "$$$DUMMY", "right", 2, 1);
  addObjectNode(file, "Child", "", 3, 1);
  addObjectNode(file, "Leaf", "", 4, 2);
}

void addCameraNodes(Lib3dsFile* file) {
  Lib3dsNode* camera = addNode(file, lib3ds_node_new_camera(), "Cam", 5, LIB3DS_NO_PARENT);
  addVectorKey(&camera->data.camera.pos_track, 0, 0, 0, -100, 20);
  addVectorKey(&camera->data.camera.pos_track, 50, 0x03, 10, -90, 25);
  addFloatKey(&camera->data.camera.fov_track, 0, written3ds::kCameraFov);
  addFloatKey(&camera->data.camera.roll_track, 0, 90);
  addFloatKey(&camera->data.camera.roll_track, 60, 180);
  // The target hangs from "Box" (id 0) while the camera has no parent, so mixing up the two parent
  // names would be noticed. The shared name "Cam" is what pairs the nodes.
  Lib3dsNode* target = addNode(file, lib3ds_node_new_target(), "Cam", 6, 0);
  addVectorKey(&target->data.target.pos_track, 0, 0, 0, 0, 5);
}

void addLightNodes(Lib3dsFile* file) {
  // Gets no hotspot, falloff or roll keys, so these tracks stay empty.
  Lib3dsNode* lamp = addNode(file, lib3ds_node_new_light(), "Lamp", 7, LIB3DS_NO_PARENT);
  addVectorKey(&lamp->data.light.pos_track, 0, 0, 30, 40, 50);
  addVectorKey(&lamp->data.light.col_track, 0, 0, 0.5f, 0.5f, 1);
  Lib3dsNode* spot = addNode(file, lib3ds_node_new_light(), "Spot", 8, 1);
  addVectorKey(&spot->data.light.pos_track, 0, 0, -10, 0, 80);
  addVectorKey(&spot->data.light.col_track, 0, 0, 1, 0.5f, 0);
  addFloatKey(&spot->data.light.hotspot_track, 0, written3ds::kHotspot);
  addFloatKey(&spot->data.light.hotspot_track, 10, 30);
  addFloatKey(&spot->data.light.falloff_track, 0, written3ds::kFalloff);
  addFloatKey(&spot->data.light.roll_track, 0, 15);
  // lib3ds_node_new_spot makes the target of a spot; the light itself is the light node above. The
  // light hangs from "left" and its target from "right".
  Lib3dsNode* target = addNode(file, lib3ds_node_new_spot(), "Spot", 9, 2);
  addVectorKey(&target->data.spot.pos_track, 0, 0, 1, 2, 3);
}

// Track head and three keys: frame, flag word, the TCB floats the flags
// select, then the object name.
std::string morphTrackChunk() {
  struct Key { int frame, flags; const char* name; };
  // 0x09 has bits 0 and 3 set, so the second key carries two floats, 0.1 and 0.4; the third
  // carries only 0.5, for bit 4.
  const Key keys[] = {{0, 0, "Box"}, {10, 0x09, "Child"}, {20, 0x10, "Leaf"}};
  // The head takes 2 + 8 + 4 = 14 bytes and ends with the number of keys, which must match the
  // array above.
  std::string payload = u16Bytes(0) + std::string(8, '\0') + u32Bytes(3);
  for (const Key& key : keys) {
    payload += u32Bytes(uint32_t(key.frame)) + u16Bytes(uint16_t(key.flags));
    for (int bit = 0; bit < 5; ++bit)
      if (key.flags & (1 << bit)) payload += f32Bytes(0.1f * float(bit + 1));
    // Added as a character, since a "\0" string literal would append nothing. The keys take 10, 20
    // and 15 bytes, so the payload is 59 bytes long.
    payload += std::string(key.name) + '\0';
  }
  return chunkBytes(0xB026, payload);
}

}  // namespace

std::string saveWithLib3ds(Lib3dsFile* file) {
  // A failed save is recorded but does not return, so `file` is freed either way.
  EXPECT_TRUE(lib3ds_file_save(file, kScratchName));
  lib3ds_file_free(file);
  const std::string bytes = readWholeFile(kScratchName);
  std::remove(kScratchName);
  return bytes;
}

Lib3dsFile* loadWithLib3ds(const std::string& bytes) {
  writeWholeFile(kScratchName, bytes);
  Lib3dsFile* file = lib3ds_file_load(kScratchName);
  // Removed before the result is checked, so a failed load leaves no file behind. The caller then
  // gets null along with the recorded failure.
  std::remove(kScratchName);
  EXPECT_NE(file, nullptr);
  return file;
}

std::string writtenFullScene() {
  Lib3dsFile* file = lib3ds_file_new();
  addMaterials(file);
  addMeshes(file);
  addCameraAndLights(file);
  // Object nodes go in before the camera and light nodes, some of which hang from ids 0, 1 and 2.
  addObjectNodes(file);
  addCameraNodes(file);
  addLightNodes(file);
  std::string bytes = saveWithLib3ds(file);
  // Done on the saved bytes because the chunk's place is a byte offset, found by the kind and name
  // of the node. Enclosing lengths grow with it, so the result is still a well-formed file.
  appendChunk(&bytes, findNode(bytes, 0xB002, "Box").start, morphTrackChunk());
  return bytes;
}

std::string writtenMirrorScene() {
  Lib3dsFile* file = lib3ds_file_new();
  addTetrahedron(file, "Turned", true);
  addTetrahedron(file, "Upright", false);
  return saveWithLib3ds(file);
}

std::string writtenMappingScene() {
  Lib3dsFile* file = lib3ds_file_new();
  addMesh(file, "Short", 4, 3, 2);
  addMesh(file, "Long", 3, 5, 1);
  return saveWithLib3ds(file);
}
