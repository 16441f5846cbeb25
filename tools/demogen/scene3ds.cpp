// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/scene3ds.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "demogen/demogen.h"

namespace demogen {
namespace {

// Builds a .3ds scene in memory as lib3ds objects and writes it to disk. Each call that adds a
// mesh, camera or light inserts the static object first, then one or two keyframer nodes, which
// get their ids in addNode and their tracks from the key helpers. The destructor frees file_ with
// what was inserted into it. Parents must be added before their children, and save comes last.
// Morph tracks take a second route: morph only records them, and save patches them as raw bytes
// into the file it has just written.
void setName(char* out, const std::string& name) { std::snprintf(out, 64, "%s", name.c_str()); }
void copy3(float* out, const V3& v) { std::memcpy(out, v.data(), sizeof(float) * 3); }

// Each key is allocated by lib3ds and belongs to the track once inserted, so nothing is freed
// here. An empty list leaves the track without keys; mesh therefore passes a unit scale key when
// its caller gave none.
void lin3Keys(Lib3dsLin3Track* track, const Keys<V3>& keys) {
  for (const auto& [frame, value] : keys) {
    Lib3dsLin3Key* key = lib3ds_lin3_key_new();
    key->tcb.frame = frame;
    copy3(key->value, value);
    lib3ds_lin3_track_insert(track, key);
  }
}

void lin1Keys(Lib3dsLin1Track* track, const Keys<float>& keys) {
  for (const auto& [frame, value] : keys) {
    Lib3dsLin1Key* key = lib3ds_lin1_key_new();
    key->tcb.frame = frame;
    key->value = value;
    lib3ds_lin1_track_insert(track, key);
  }
}

void quatKeys(Lib3dsQuatTrack* track, const Keys<Turn>& keys) {
  // Stands in for an empty list: one key at frame 0 that turns by 0 about z, so the node still
  // gets a rotation track and stays unturned. Both branches of the choice below are const lvalues,
  // so the loop refers to the list without copying it.
  const Keys<Turn> none = {{0, Turn{{0, 0, 1}, 0.0f}}};
  for (const auto& [frame, turn] : keys.empty() ? none : keys) {
    Lib3dsQuatKey* key = lib3ds_quat_key_new();
    key->tcb.frame = frame;
    copy3(key->axis, turn.axis);
    key->angle = turn.angle;
    lib3ds_quat_track_insert(track, key);
  }
}

// ---------------------------------------------------------------- morph tracks
uint16_t u16At(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
// Little-endian, low half first. The high half is widened to 32 bits before the shift, so a set
// top bit cannot overflow a signed int. The caller must make sure that four bytes exist at the
// offset.
uint32_t u32At(const std::string& b, size_t at) { return u16At(b, at) | uint32_t(u16At(b, at + 2)) << 16; }
// Overwrites four bytes in place, so the string keeps its size and offsets found earlier stay
// valid.
void putU32At(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}
void appendU16(std::string* b, uint16_t v) { b->append({char(v & 0xFF), char(v >> 8)}); }
void appendU32(std::string* b, uint32_t v) {
  appendU16(b, uint16_t(v & 0xFFFF));
  appendU16(b, uint16_t(v >> 16));
}

// Builds a complete morph track chunk: a 14-byte track header, then per key a 4-byte frame, 2
// bytes of flags and the mesh name with its terminating zero. One key naming "BlobA" gives 14 + 4
// + 2 + 6 = 26 bytes of data.
std::string morphChunk(const Keys<std::string>& shapes) {
  std::string data;
  appendU16(&data, 0);             // track flags
  data.append(8, '\0');            // unused
  appendU32(&data, uint32_t(shapes.size()));
  for (const auto& [frame, name] : shapes) {
    appendU32(&data, uint32_t(frame));
    appendU16(&data, 0);  // no tension, continuity, bias or easing
    data.append(name.c_str(), name.size() + 1);
  }
  std::string chunk;
  appendU16(&chunk, 0xB026);
  // A .3ds chunk length counts its own 6-byte header (2 for the id, 4 for the length), so 26 bytes
  // of data are stored as length 32.
  appendU32(&chunk, uint32_t(6 + data.size()));
  return chunk + data;
}

// Inserts the chunk at the end of the object node named `node`, growing the
// lengths of that node, the keyframer and the file chunk.
bool insertMorph(std::string* file, const std::string& node, const std::string& chunk) {
  // The file must open with the main chunk's id; its children start right after the 6-byte header,
  // at offset 6.
  if (file->size() < 6 || u16At(*file, 0) != 0x4D4D) return false;
  for (size_t at = 6; at + 6 <= file->size(); at += u32At(*file, at + 2)) {
    // A length below 6 cannot even cover the header, and a length of 0 would keep the walk on the
    // same spot forever. The two inner loops need the same check.
    if (u32At(*file, at + 2) < 6) return false;
    if (u16At(*file, at) != 0xB000) continue;
    const size_t kfEnd = at + u32At(*file, at + 2);
    for (size_t n = at + 6; n + 6 <= kfEnd; n += u32At(*file, n + 2)) {
      if (u32At(*file, n + 2) < 6) return false;
      // A continue still runs the loop's step, so chunks of other kinds are skipped by their full
      // length.
      if (u16At(*file, n) != 0xB002) continue;
      const size_t nodeEnd = n + u32At(*file, n + 2);
      for (size_t p = n + 6; p + 6 <= nodeEnd; p += u32At(*file, p + 2)) {
        if (u32At(*file, p + 2) < 6) return false;
        // The node header chunk starts with the zero-terminated node name, directly after its 6
        // bytes. Dummies carry "$$$DUMMY" there, so their instance name does not match. The first
        // node with the wanted name takes the track.
        if (u16At(*file, p) != 0xB010 || std::strcmp(file->c_str() + p + 6, node.c_str()) != 0) continue;
        file->insert(nodeEnd, chunk);
        // The three enclosing chunks all start before nodeEnd, so the insertion has not moved
        // their length fields. Each must grow by the same amount: with a 32-byte chunk, a node of
        // length 200 becomes 232, and the keyframer and the whole file grow by 32 too. Otherwise a
        // reader would lose its place after this node.
        for (size_t grown : {n, at, size_t(0)}) putU32At(file, grown + 2, u32At(*file, grown + 2) + uint32_t(chunk.size()));
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Scene3ds::Scene3ds(int frames) : file_(lib3ds_file_new()) { file_->frames = frames; }
Scene3ds::~Scene3ds() { lib3ds_file_free(file_); }

// Gives the node its name, the next free id and its parent, then hands it to file_. The returned
// pointer stays usable for filling tracks, but the file owns the node.
Lib3dsNode* Scene3ds::addNode(Lib3dsNode* node, const std::string& name, const std::string& parent) {
  setName(node->name, name);
  node->node_id = static_cast<Lib3dsWord>(nextNodeId_++);
  node->parent_id = LIB3DS_NO_PARENT;
  if (!parent.empty()) {
    // Object nodes are searched by node name first; the instance names are tried only if that
    // fails. A parent that has not been added yet counts as missing and ends the program.
    Lib3dsNode* p = lib3ds_file_node_by_name(file_, parent.c_str(), LIB3DS_OBJECT_NODE);
    if (p == nullptr) {
      // A dummy is found by its instance name.
      for (Lib3dsNode* n = file_->nodes; n != nullptr && p == nullptr; n = n->next)
        if (std::strcmp(n->data.object.instance, parent.c_str()) == 0) p = n;
    }
    if (p == nullptr) {
      std::fprintf(stderr, "demogen: no parent node %s for %s\n", parent.c_str(), name.c_str());
      std::exit(1);
    }
    node->parent_id = p->node_id;
  }
  // Comes after parent_id is set, because lib3ds uses that id to hang the node below its parent.
  lib3ds_file_insert_node(file_, node);
  return node;
}

void Scene3ds::material(const MaterialSpec& spec) {
  Lib3dsMaterial* m = lib3ds_material_new();
  setName(m->name, spec.name);
  for (int i = 0; i < 3; ++i) {
    // Ambient follows the diffuse colour at 40 percent: the default 0.8 gives 0.32.
    m->ambient[i] = spec.diffuse[i] * 0.4f;
    m->diffuse[i] = spec.diffuse[i];
    m->specular[i] = 0.9f;
  }
  m->shininess = 0.4f;
  m->transparency = spec.transparency;
  m->additive = spec.additive ? LIB3DS_TRUE : LIB3DS_FALSE;
  setName(m->texture1_map.name, spec.texture);
  // The environment picture travels in the specular map's slot, since the material is given only
  // this and the first texture map.
  setName(m->specular_map.name, spec.environment);
  lib3ds_file_insert_material(file_, m);
}

void Scene3ds::mesh(const std::string& name, const MeshData& data, const std::string& material,
                    const Keys<V3>& position, const Keys<Turn>& rotation, const Keys<V3>& scale,
                    const std::string& parent, V3 pivot) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name.c_str());
  lib3ds_matrix_identity(mesh->matrix);
  const size_t points = data.vertices.size() / 3;
  lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(points));
  for (size_t i = 0; i < points; ++i) std::memcpy(mesh->pointL[i].pos, &data.vertices[3 * i], sizeof(float) * 3);
  // Mapping is written only when there are exactly two texels per point: 24 points need 48 floats.
  // With any other count the mesh gets no mapping coordinates.
  if (data.texels.size() == points * 2) {
    lib3ds_mesh_new_texel_list(mesh, static_cast<Lib3dsDword>(points));
    for (size_t i = 0; i < points; ++i) std::memcpy(mesh->texelL[i], &data.texels[2 * i], sizeof(float) * 2);
  }
  const size_t faces = data.faces.size() / 3;
  lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(faces));
  for (size_t f = 0; f < faces; ++f) {
    // Indices are 16 bits wide, so a face can reach points 0 to 65535 only. They are copied
    // unchecked and must lie below the point count.
    for (int k = 0; k < 3; ++k) mesh->faceL[f].points[k] = data.faces[3 * f + k];
    setName(mesh->faceL[f].material, material);
    mesh->faceL[f].smoothing = 1;
  }
  lib3ds_file_insert_mesh(file_, mesh);
  // The node repeats the mesh's name, which is what ties it to the geometry in a .3ds file.
  Lib3dsNode* node = addNode(lib3ds_node_new_object(), name, parent);
  copy3(node->data.object.pivot, pivot);
  lin3Keys(&node->data.object.pos_track, position);
  quatKeys(&node->data.object.rot_track, rotation);
  lin3Keys(&node->data.object.scl_track, scale.empty() ? Keys<V3>{{0, {1, 1, 1}}} : scale);
}

void Scene3ds::dummy(const std::string& name, const Keys<V3>& position, const Keys<Turn>& rotation,
                     const std::string& parent) {
  Lib3dsNode* node = lib3ds_node_new_object();
  // The real name goes into the instance field, because addNode fills the name field with
  // "$$$DUMMY", which all dummies share. addNode's parent search relies on this field.
  setName(node->data.object.instance, name);
  addNode(node, "$$$DUMMY", parent);
  lin3Keys(&node->data.object.pos_track, position);
  quatKeys(&node->data.object.rot_track, rotation);
  lin3Keys(&node->data.object.scl_track, {{0, {1, 1, 1}}});
}

void Scene3ds::camera(const std::string& name, const Keys<V3>& position, const Keys<V3>& target,
                      const Keys<float>& fov, const Keys<float>& roll) {
  Lib3dsCamera* camera = lib3ds_camera_new(name.c_str());
  // The static camera takes the first value of each list, so none of the four may be empty;
  // front() on an empty vector is undefined.
  copy3(camera->position, position.front().second);
  copy3(camera->target, target.front().second);
  camera->fov = fov.front().second;
  camera->roll = roll.front().second;
  camera->near_range = 1.0f;
  camera->far_range = 2000.0f;
  lib3ds_file_insert_camera(file_, camera);
  Lib3dsNode* node = addNode(lib3ds_node_new_camera(), name, "");
  lin3Keys(&node->data.camera.pos_track, position);
  lin1Keys(&node->data.camera.fov_track, fov);
  lin1Keys(&node->data.camera.roll_track, roll);
  // Camera and aim point are two nodes under one name, and each has its own position track.
  Lib3dsNode* aim = addNode(lib3ds_node_new_target(), name, "");
  lin3Keys(&aim->data.target.pos_track, target);
}

// Position and colour both need at least one key, since the first of each also fills the static
// light.
void Scene3ds::omni(const std::string& name, const Keys<V3>& position, const Keys<V3>& color) {
  Lib3dsLight* light = lib3ds_light_new(name.c_str());
  copy3(light->position, position.front().second);
  copy3(light->color, color.front().second);
  lib3ds_file_insert_light(file_, light);
  Lib3dsNode* node = addNode(lib3ds_node_new_light(), name, "");
  lin3Keys(&node->data.light.pos_track, position);
  lin3Keys(&node->data.light.col_track, color);
}

void Scene3ds::spot(const std::string& name, const Keys<V3>& position, const Keys<V3>& target,
                    const Keys<V3>& color, const Keys<float>& hotspot, float falloffExtra) {
  Lib3dsLight* light = lib3ds_light_new(name.c_str());
  light->spot_light = LIB3DS_TRUE;
  copy3(light->position, position.front().second);
  copy3(light->spot, target.front().second);
  copy3(light->color, color.front().second);
  light->hot_spot = hotspot.front().second;
  // Falloff is the hotspot plus a fixed margin: a hotspot of 30 with the default 10 gives 40. The
  // falloff keys below apply the same sum at each hotspot key, so the soft rim keeps its width
  // while the cone changes.
  light->fall_off = hotspot.front().second + falloffExtra;
  lib3ds_file_insert_light(file_, light);
  // A spot is written as a spot only with both its light node and its
  // target node.
  Lib3dsNode* node = addNode(lib3ds_node_new_light(), name, "");
  lin3Keys(&node->data.light.pos_track, position);
  lin3Keys(&node->data.light.col_track, color);
  lin1Keys(&node->data.light.hotspot_track, hotspot);
  Keys<float> falloff;
  for (const auto& [frame, h] : hotspot) falloff.emplace_back(frame, h + falloffExtra);
  lin1Keys(&node->data.light.falloff_track, falloff);
  lin1Keys(&node->data.light.roll_track, {{0, 0.0f}});
  Lib3dsNode* aim = addNode(lib3ds_node_new_spot(), name, "");
  lin3Keys(&aim->data.spot.pos_track, target);
}

// Nothing is checked yet. An unknown node name shows up only in save, and the shape names are
// written as given.
void Scene3ds::morph(const std::string& node, const Keys<std::string>& shapes) { morphs_.emplace_back(node, shapes); }

void Scene3ds::save(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Takes the part before the last slash, so "a/b/c.3ds" creates "a/b"; a bare file name needs no
  // folder.
  if (slash != std::string::npos) makeFolders(path.substr(0, slash));
  if (lib3ds_file_save(file_, path.c_str()) != LIB3DS_TRUE) {
    std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  if (morphs_.empty()) return;
  std::ifstream in(path, std::ios::binary);
  // Reads the whole saved file back, because the lengths to be patched lie far apart in it. The
  // stream is closed before the same path is written again.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const auto& [node, shapes] : morphs_)
    if (!insertMorph(&bytes, node, morphChunk(shapes))) {
      std::fprintf(stderr, "demogen: no object node %s in %s for its morph track\n", node.c_str(), path.c_str());
      std::exit(1);
    }
  writeFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace demogen
