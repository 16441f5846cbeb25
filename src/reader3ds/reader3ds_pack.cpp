// SPDX-License-Identifier: GPL-2.0-or-later
// Packing: the scene read and checked in std containers becomes the
// database the header describes, every record and array in one tracked
// block. One block means one release, no partial database on any path, and
// a tracker table that sees one entry whatever the file holds.
//
// The layout runs twice over the same code: first with no block, only
// adding up sizes (record writes then land in scratch records), then into
// the block of exactly that size.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

constexpr size_t kAlign = 8;

class Arena {
 public:
  explicit Arena(unsigned char* base) : base_(base) {}
  size_t used() const { return used_; }

  // `count` elements, or null for none (and always null while measuring).
  template <class T>
  T* take(size_t count) {
    static_assert(alignof(T) <= kAlign);
    if (count == 0) return nullptr;
    used_ = (used_ + kAlign - 1) / kAlign * kAlign;
    T* at = base_ != nullptr ? reinterpret_cast<T*>(base_ + used_) : nullptr;
    used_ += count * sizeof(T);
    return at;
  }

  template <class T>
  T* copy(const std::vector<T>& source) {
    T* at = take<T>(source.size());
    if (at != nullptr) std::memcpy(at, source.data(), source.size() * sizeof(T));
    return at;
  }

 private:
  unsigned char* base_;
  size_t used_ = 0;
};

// The record to fill: the placed one, or a scratch one while measuring.
template <class T>
T& slot(T* placed, size_t index, T* scratch) {
  return placed != nullptr ? placed[index] : *scratch;
}

void copyName(char* out, size_t capacity, const std::string& name) {
  const size_t length = std::min(name.size(), capacity - 1);
  std::memcpy(out, name.data(), length);
  out[length] = '\0';
}

void packTrack(Arena& arena, const TrackBuild& source, Track3ds* out) {
  out->flags = source.flags;
  out->keyCount = int(source.headers.size());
  out->valuesPerKey = source.valuesPerKey;
  out->headers = arena.copy(source.headers);
  out->values = arena.copy(source.values);
}

void packMorph(Arena& arena, const MorphBuild& source, MorphTrack3ds* out) {
  out->flags = source.flags;
  out->keyCount = int(source.headers.size());
  out->headers = arena.copy(source.headers);
  out->objectNames = arena.take<char[kName3ds]>(source.names.size());
  if (out->objectNames == nullptr) return;
  for (size_t i = 0; i < source.names.size(); ++i) copyName(out->objectNames[i], kName3ds, source.names[i]);
}

void packMesh(Arena& arena, const MeshBuild& source, Mesh3ds* out) {
  *out = source.record;
  out->vertices = arena.copy(source.vertices);
  out->texels = arena.copy(source.texels);
  out->faces = arena.copy(source.faces);
  out->faceFlags = arena.copy(source.faceFlags);
}

// The parent's list name, or empty for a root.
std::string parentNameOf(const Hierarchy& hierarchy, int node) {
  const int parent = node >= 0 ? hierarchy.parents[size_t(node)] : -1;
  return parent >= 0 ? hierarchy.listNames[size_t(parent)] : std::string();
}

void packObjectNode(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy, int index,
                    ObjectNode3ds* out) {
  const NodeBuild& node = scene.nodes[size_t(index)];
  copyName(out->listName, sizeof out->listName, hierarchy.listNames[size_t(index)]);
  copyName(out->name, kName3ds, node.name);
  copyName(out->instance, kName3ds, node.instance);
  copyName(out->parentName, sizeof out->parentName, parentNameOf(hierarchy, index));
  std::memcpy(out->pivot, node.pivot, sizeof out->pivot);
  packTrack(arena, node.position, &out->position);
  packTrack(arena, node.rotation, &out->rotation);
  packTrack(arena, node.scale, &out->scale);
  packMorph(arena, node.morph, &out->morph);
}

// A camera or spot node's target: its target node's position track and
// that node's parent; nothing when the node has no target node.
void packTarget(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy, int index, char* parentName,
                size_t capacity, Track3ds* track) {
  const int target = hierarchy.targets[size_t(index)];
  copyName(parentName, capacity, parentNameOf(hierarchy, target));
  TrackBuild none;
  none.valuesPerKey = 3;
  packTrack(arena, target >= 0 ? scene.nodes[size_t(target)].position : none, track);
}

void packLightNode(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy, int index,
                   LightNode3ds* out) {
  const NodeBuild& node = scene.nodes[size_t(index)];
  copyName(out->name, kName3ds, node.name);
  copyName(out->parentName, sizeof out->parentName, parentNameOf(hierarchy, index));
  out->isSpot = node.chunkId == kSpotNode ? 1 : 0;
  packTrack(arena, node.position, &out->position);
  packTrack(arena, node.color, &out->color);
  packTrack(arena, node.hotspot, &out->hotspot);
  packTrack(arena, node.falloff, &out->falloff);
  packTrack(arena, node.roll, &out->roll);
  packTarget(arena, scene, hierarchy, index, out->targetParentName, sizeof out->targetParentName, &out->target);
}

void packCameraNode(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy, int index,
                    CameraNode3ds* out) {
  const NodeBuild& node = scene.nodes[size_t(index)];
  copyName(out->name, kName3ds, node.name);
  copyName(out->parentName, sizeof out->parentName, parentNameOf(hierarchy, index));
  packTrack(arena, node.position, &out->position);
  packTrack(arena, node.fov, &out->fov);
  packTrack(arena, node.roll, &out->roll);
  packTarget(arena, scene, hierarchy, index, out->targetParentName, sizeof out->targetParentName, &out->target);
}

std::vector<int> nodesOfKind(const SceneBuild& scene, int chunkId) {
  std::vector<int> found;
  for (size_t i = 0; i < scene.nodes.size(); ++i)
    if (scene.nodes[i].chunkId == chunkId) found.push_back(int(i));
  return found;
}

// Lays out one kind of node record: the array, then each record's tracks.
template <class Record, class Fill>
Record* layoutNodes(Arena& arena, const std::vector<int>& nodes, int* count, Fill fill) {
  *count = int(nodes.size());
  Record* records = arena.take<Record>(nodes.size());
  Record scratch{};
  for (size_t i = 0; i < nodes.size(); ++i) fill(nodes[i], &slot(records, i, &scratch));
  return records;
}

void layoutKeyframer(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy, Scene3ds* out) {
  auto objects = [&](int node, ObjectNode3ds* record) { packObjectNode(arena, scene, hierarchy, node, record); };
  auto lights = [&](int node, LightNode3ds* record) { packLightNode(arena, scene, hierarchy, node, record); };
  auto cameras = [&](int node, CameraNode3ds* record) { packCameraNode(arena, scene, hierarchy, node, record); };
  out->objectNodes = layoutNodes<ObjectNode3ds>(arena, nodesOfKind(scene, kObjectNode), &out->objectNodeCount, objects);
  out->omniNodes = layoutNodes<LightNode3ds>(arena, nodesOfKind(scene, kOmniNode), &out->omniNodeCount, lights);
  out->spotNodes = layoutNodes<LightNode3ds>(arena, nodesOfKind(scene, kSpotNode), &out->spotNodeCount, lights);
  out->cameraNodes = layoutNodes<CameraNode3ds>(arena, nodesOfKind(scene, kCameraNode), &out->cameraNodeCount, cameras);
}

Scene3ds* layoutScene(Arena& arena, const SceneBuild& scene, const Hierarchy& hierarchy) {
  Scene3ds scratch{};
  Scene3ds* placed = arena.take<Scene3ds>(1);
  Scene3ds& out = slot(placed, 0, &scratch);
  out.materialCount = int(scene.materials.size());
  out.materials = arena.copy(scene.materials);
  out.omniCount = int(scene.omnis.size());
  out.omnis = arena.copy(scene.omnis);
  out.spotCount = int(scene.spots.size());
  out.spots = arena.copy(scene.spots);
  out.cameraCount = int(scene.cameras.size());
  out.cameras = arena.copy(scene.cameras);
  out.meshCount = int(scene.meshes.size());
  out.meshes = arena.take<Mesh3ds>(scene.meshes.size());
  Mesh3ds scratchMesh{};
  for (size_t i = 0; i < scene.meshes.size(); ++i) packMesh(arena, scene.meshes[i], &slot(out.meshes, i, &scratchMesh));
  layoutKeyframer(arena, scene, hierarchy, &out);
  out.hasBackground = scene.useBackground && scene.haveBackground ? 1 : 0;
  for (int i = 0; i < 3; ++i) out.background[i] = scene.background[i];
  return placed;
}

}  // namespace

Scene3ds* packScene(Context& ctx, const SceneBuild& scene, const Hierarchy& hierarchy) {
  Arena measure(nullptr);
  layoutScene(measure, scene, hierarchy);
  if (measure.used() > kMaxDatabaseBytes) {
    fail(ctx, kMain, 0, "scene too large to hold");
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(TRACKED_MALLOC(int(measure.used())));
  if (block == nullptr) return nullptr;
  Arena place(block);
  Scene3ds* packed = layoutScene(place, scene, hierarchy);
  // Both passes run the same code over the same scene, so they agree.
  if (place.used() != measure.used()) FATAL("Internal error !");
  return packed;
}

}  // namespace reader3ds
