// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene_builder.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstdio>
#include <cstring>

namespace {

void copy3(float* out, const Vec3& v) {
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
}

// Cuts the name to 63 characters plus the terminating zero, so `out` must have room for 64 bytes.
void setName(char* out, const std::string& name) { std::snprintf(out, 64, "%s", name.c_str()); }

// Inserts one key per pair and hands each key over to the track. An empty list leaves the track
// without keys. omni() also passes light colours through here, so the three values are not always
// a position.
void positionKeys(Lib3dsLin3Track* track, const PositionKeys& keys) {
  for (const auto& [frame, value] : keys) {
    Lib3dsLin3Key* key = lib3ds_lin3_key_new();
    key->tcb.frame = frame;
    copy3(key->value, value);
    lib3ds_lin3_track_insert(track, key);
  }
}

// A single key at frame 0 gives the track the same value at every frame.
void constantKey(Lib3dsLin3Track* track, const Vec3& value) { positionKeys(track, {{0, value}}); }

// The scalar counterpart, used for the field of view, roll, hotspot and falloff tracks.
void constantKey(Lib3dsLin1Track* track, float value) {
  Lib3dsLin1Key* key = lib3ds_lin1_key_new();
  key->tcb.frame = 0;
  key->value = value;
  lib3ds_lin1_track_insert(track, key);
}

}  // namespace

// The builder owns one lib3ds file. Each method links what it allocates into that file, so freeing
// the file in the destructor releases the whole scene, and nothing inserted may be freed
// separately.
SceneBuilder::SceneBuilder() : file_(lib3ds_file_new()) { file_->frames = 100; }
SceneBuilder::~SceneBuilder() { lib3ds_file_free(file_); }

// Ids count up from 0 in order of creation, so no two nodes of a scene share one. Every node is a
// root, which keeps track positions in world space. The parent id must be set before the
// insertion, because lib3ds uses it to find the node's place in the tree.
Lib3dsNode* SceneBuilder::newNode(Lib3dsNode* node, const std::string& name) {
  setName(node->name, name);
  node->node_id = static_cast<Lib3dsWord>(nextNodeId_++);
  node->parent_id = LIB3DS_NO_PARENT;
  lib3ds_file_insert_node(file_, node);
  return node;
}

void SceneBuilder::material(const std::string& name, Vec3 diffuse, const std::string& texture, float transparency,
                            bool additive, const std::string& specularMap) {
  Lib3dsMaterial* m = lib3ds_material_new();
  setName(m->name, name);
  // Ambient is half of the diffuse colour, so 0.8 gives 0.4, and the specular colour is white for
  // every material.
  for (int i = 0; i < 3; ++i) {
    m->ambient[i] = diffuse[i] * 0.5f;
    m->diffuse[i] = diffuse[i];
    m->specular[i] = 1.0f;
  }
  m->transparency = transparency;
  m->additive = additive ? LIB3DS_TRUE : LIB3DS_FALSE;
  setName(m->texture1_map.name, texture);
  setName(m->specular_map.name, specularMap);
  lib3ds_file_insert_material(file_, m);
}

void SceneBuilder::mesh(const std::string& name, const std::vector<float>& vertices, const std::vector<uint16_t>& faces,
                        const std::string& material, PositionKeys position, const std::vector<float>& texels) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name.c_str());
  // With an identity matrix the vertices are taken as given, and only the node's tracks move the
  // object.
  lib3ds_matrix_identity(mesh->matrix);
  // Nine floats make three points; one or two left over at the end are ignored.
  const size_t points = vertices.size() / 3;
  lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(points));
  for (size_t i = 0; i < points; ++i) std::memcpy(mesh->pointL[i].pos, &vertices[3 * i], sizeof(float) * 3);
  // Texels are read by point count, not by their own size, so a non-empty list must hold two
  // floats for each point.
  if (!texels.empty()) {
    lib3ds_mesh_new_texel_list(mesh, static_cast<Lib3dsDword>(points));
    for (size_t i = 0; i < points; ++i) std::memcpy(mesh->texelL[i], &texels[2 * i], sizeof(float) * 2);
  }
  lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(faces.size() / 3));
  for (size_t f = 0; f < faces.size() / 3; ++f) {
    // Indices are copied unchecked and must stay below the point count.
    for (int k = 0; k < 3; ++k) mesh->faceL[f].points[k] = faces[3 * f + k];
    setName(mesh->faceL[f].material, material);
  }
  lib3ds_file_insert_mesh(file_, mesh);
  Lib3dsNode* node = newNode(lib3ds_node_new_object(), name);
  positionKeys(&node->data.object.pos_track, position);
  // Only the axis is set. The angle stays at the zero lib3ds creates the key with, so the object
  // is not turned.
  Lib3dsQuatKey* rotation = lib3ds_quat_key_new();
  rotation->tcb.frame = 0;
  rotation->axis[2] = 1.0f;
  lib3ds_quat_track_insert(&node->data.object.rot_track, rotation);
  constantKey(&node->data.object.scl_track, Vec3{1, 1, 1});
}

void SceneBuilder::cube(const std::string& name, Vec3 c, float size, const std::string& material) {
  const float h = size / 2;
  std::vector<float> v;
  for (int i = 0; i < 8; ++i) {
    // Corners 0 to 3 run counterclockwise, seen from above, around the bottom, and 4 to 7 lie
    // directly over them. With size 2 at the origin, corner 0 is (-1, -1, -1), corner 2 is (1, 1,
    // -1) and corner 6 is (1, 1, 1).
    const float x = (i == 1 || i == 2 || i == 5 || i == 6) ? h : -h;
    const float y = (i == 2 || i == 3 || i == 6 || i == 7) ? h : -h;
    const float z = i >= 4 ? h : -h;
    v.insert(v.end(), {c[0] + x, c[1] + y, c[2] + z});
  }
  // Two triangles per side, in the order -z, +z, -y, +y, +x, -x, wound counterclockwise seen from
  // outside. For size 2, triangle 0, 1, 5 has edges (2, 0, 0) and (2, 0, 2), whose cross product
  // (0, -4, 0) points out of the -y side. Reordering indices would turn a face inward.
  mesh(name, v, {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7},
       material);
}

void SceneBuilder::camera(const std::string& name, PositionKeys position, Vec3 target, float fov, float roll,
                          float nearRange, float farRange) {
  Lib3dsCamera* camera = lib3ds_camera_new(name.c_str());
  // The camera record holds one fixed position, the first key's, so `position` must not be empty.
  // Movement comes from the node's track below.
  copy3(camera->position, position.front().second);
  copy3(camera->target, target);
  camera->fov = fov;
  camera->roll = roll;
  camera->near_range = nearRange;
  camera->far_range = farRange;
  lib3ds_file_insert_camera(file_, camera);
  Lib3dsNode* node = newNode(lib3ds_node_new_camera(), name);
  positionKeys(&node->data.camera.pos_track, position);
  constantKey(&node->data.camera.fov_track, fov);
  constantKey(&node->data.camera.roll_track, roll);
  // The target node carries the camera's own name, which is how the two are paired; the node type
  // tells them apart.
  Lib3dsNode* aim = newNode(lib3ds_node_new_target(), name);
  constantKey(&aim->data.target.pos_track, target);
}

void SceneBuilder::omni(const std::string& name, Vec3 position, Vec3 color, const PositionKeys& colorKeys) {
  Lib3dsLight* light = lib3ds_light_new(name.c_str());
  copy3(light->position, position);
  copy3(light->color, color);
  lib3ds_file_insert_light(file_, light);
  Lib3dsNode* node = newNode(lib3ds_node_new_light(), name);
  constantKey(&node->data.light.pos_track, position);
  // The light record above keeps `color` even when keys are given; only this track changes over
  // time.
  positionKeys(&node->data.light.col_track, colorKeys.empty() ? PositionKeys{{0, color}} : colorKeys);
}

void SceneBuilder::spot(const std::string& name, Vec3 position, Vec3 target, Vec3 color, float hotspot) {
  Lib3dsLight* light = lib3ds_light_new(name.c_str());
  light->spot_light = LIB3DS_TRUE;
  copy3(light->position, position);
  copy3(light->spot, target);
  copy3(light->color, color);
  light->hot_spot = hotspot;
  // The falloff cone is 10 degrees wider than the hotspot, so 30 gives 40. The falloff track below
  // must use the same sum, or record and animation would disagree.
  light->fall_off = hotspot + 10;
  lib3ds_file_insert_light(file_, light);
  // A spot is written as a spot only with both a light node and a target node.
  Lib3dsNode* node = newNode(lib3ds_node_new_light(), name);
  constantKey(&node->data.light.pos_track, position);
  constantKey(&node->data.light.col_track, color);
  constantKey(&node->data.light.hotspot_track, hotspot);
  constantKey(&node->data.light.falloff_track, hotspot + 10);
  constantKey(&node->data.light.roll_track, 0.0f);
  Lib3dsNode* aim = newNode(lib3ds_node_new_spot(), name);  // the spot's target node
  constantKey(&aim->data.spot.pos_track, target);
}

bool SceneBuilder::save(const std::string& path) { return lib3ds_file_save(file_, path.c_str()) == LIB3DS_TRUE; }
