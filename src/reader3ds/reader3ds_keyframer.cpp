// SPDX-License-Identifier: GPL-2.0-or-later
// The keyframer section (0xB000): every node chunk (0xB001 to 0xB007) with
// its id, header, instance name, pivot and the tracks its kind uses. Parents
// stay as ids here; the hierarchy check turns them into names.
#include <utility>

#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

bool isNodeChunk(int id) { return id >= kAmbientNode && id <= kSpotNode; }
bool isLightNode(int id) { return id == kOmniNode || id == kSpotNode; }

// The track a node of its kind keeps for a track chunk, or null when the
// kind has no use for it (the chunk is then skipped like any unknown one).
TrackBuild* trackFor(NodeBuild& node, int trackId) {
  const int kind = node.chunkId;
  const bool object = kind == kObjectNode;
  switch (trackId) {
    case kPositionTrack: return kind != kAmbientNode ? &node.position : nullptr;
    case kRotationTrack: return object ? &node.rotation : nullptr;
    case kScaleTrack: return object ? &node.scale : nullptr;
    case kFovTrack: return kind == kCameraNode ? &node.fov : nullptr;
    case kRollTrack: return kind == kCameraNode || isLightNode(kind) ? &node.roll : nullptr;
    case kColorTrack: return isLightNode(kind) ? &node.color : nullptr;
    case kHotspotTrack: return isLightNode(kind) ? &node.hotspot : nullptr;
    case kFalloffTrack: return isLightNode(kind) ? &node.falloff : nullptr;
    default: return nullptr;
  }
}

// Values per key of each track, also set on tracks the file leaves out.
void setValueCounts(NodeBuild* node) {
  node->position.valuesPerKey = node->scale.valuesPerKey = node->color.valuesPerKey = 3;
  node->rotation.valuesPerKey = 4;
  node->fov.valuesPerKey = node->roll.valuesPerKey = 1;
  node->hotspot.valuesPerKey = node->falloff.valuesPerKey = 1;
}

bool readHeader(FieldReader& fields, NodeBuild* node) {
  uint16_t flags1, flags2, parent;
  if (!fields.string(node->name, kName3ds) || !fields.u16(&flags1) || !fields.u16(&flags2) || !fields.u16(&parent))
    return false;
  node->parentId = parent;
  return true;
}

bool readNodePart(Context& ctx, const Chunk& part, NodeBuild* node) {
  FieldReader fields(ctx, part);
  const bool object = node->chunkId == kObjectNode;
  uint16_t id;
  switch (part.id) {
    case kNodeId:
      if (!fields.u16(&id)) return false;
      node->id = id;
      return true;
    case kNodeHeader: return readHeader(fields, node);
    case kInstanceName: return !object || fields.string(node->instance, kName3ds);
    case kPivot: return !object || fields.floats(node->pivot, 3);
    case kMorphTrack: return !object || readMorphTrack(ctx, part, &node->morph);
    default: break;
  }
  TrackBuild* track = trackFor(*node, part.id);
  return track == nullptr || readTrack(ctx, part, track->valuesPerKey, track);
}

bool readNode(Context& ctx, const Chunk& chunk, SceneBuild& scene) {
  if (scene.nodes.size() >= size_t(kMaxNodes)) return fail(ctx, chunk.id, chunk.start, "more nodes than ids");
  NodeBuild node;
  node.chunkId = chunk.id;
  node.chunkStart = chunk.start;
  node.id = int(scene.nodes.size());
  setValueCounts(&node);
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk part;
  while (walker.next(&part))
    if (!readNodePart(ctx, part, &node)) return false;
  if (ctx.failed) return false;
  scene.nodes.push_back(std::move(node));
  return true;
}

}  // namespace

bool readKeyframer(Context& ctx, const Chunk& keyframer, SceneBuild& scene) {
  ChildWalker walker(ctx, keyframer, keyframer.data);
  Chunk part;
  while (walker.next(&part))
    if (isNodeChunk(part.id) && !readNode(ctx, part, scene)) return false;
  return !ctx.failed;
}

}  // namespace reader3ds
