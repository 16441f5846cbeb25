// SPDX-License-Identifier: GPL-2.0-or-later
// The node hierarchy: list names, parents by id, the check for missing and
// circular parents, and the target node of each camera and spot node.
#include <string>
#include <unordered_map>
#include <vector>

#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

// Objects (and dummies, whose name is "$$$DUMMY") with an instance name are
// listed as name "." instance; every other node by its name.
std::string listNameOf(const NodeBuild& node) {
  std::string name = node.name;
  if (node.chunkId == kObjectNode && node.instance[0] != '\0') name += std::string(".") + node.instance;
  return name;
}

// The first node to carry an id answers for it.
std::vector<int> indexById(const SceneBuild& scene) {
  std::vector<int> byId(0x10000, -1);
  for (size_t i = 0; i < scene.nodes.size(); ++i)
    if (byId[size_t(scene.nodes[i].id)] < 0) byId[size_t(scene.nodes[i].id)] = int(i);
  return byId;
}

bool resolveParents(Context& ctx, const SceneBuild& scene, std::vector<int>* parents) {
  const std::vector<int> byId = indexById(scene);
  parents->assign(scene.nodes.size(), -1);
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const NodeBuild& node = scene.nodes[i];
    if (node.parentId == kNoParent) continue;
    const int parent = byId[size_t(node.parentId)];
    if (parent < 0) return fail(ctx, node.chunkId, node.chunkStart, "parent id names no node");
    if (parent == int(i)) return fail(ctx, node.chunkId, node.chunkStart, "node is its own parent");
    (*parents)[i] = parent;
  }
  return true;
}

// Walks up from every node once, marking the nodes on the way; meeting a
// node of the walk in progress means a cycle. Linear in the node count.
bool checkCycles(Context& ctx, const SceneBuild& scene, const std::vector<int>& parents) {
  enum : char { kUnseen, kOnWalk, kSettled };
  std::vector<char> state(parents.size(), kUnseen);
  std::vector<int> walk;
  for (size_t start = 0; start < parents.size(); ++start) {
    walk.clear();
    int at = int(start);
    while (at >= 0 && state[size_t(at)] == kUnseen) {
      state[size_t(at)] = kOnWalk;
      walk.push_back(at);
      at = parents[size_t(at)];
    }
    if (at >= 0 && state[size_t(at)] == kOnWalk) {
      const NodeBuild& node = scene.nodes[size_t(at)];
      return fail(ctx, node.chunkId, node.chunkStart, "parents form a cycle");
    }
    for (int node : walk) state[size_t(node)] = kSettled;
  }
  return true;
}

// Camera nodes take the first camera target node of their name, spot nodes
// the first spot target node of theirs.
std::vector<int> pairTargets(const SceneBuild& scene) {
  std::unordered_map<std::string, int> cameraTargets, spotTargets;
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const NodeBuild& node = scene.nodes[i];
    if (node.chunkId == kCameraTargetNode) cameraTargets.emplace(node.name, int(i));
    if (node.chunkId == kSpotTargetNode) spotTargets.emplace(node.name, int(i));
  }
  std::vector<int> targets(scene.nodes.size(), -1);
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const NodeBuild& node = scene.nodes[i];
    const auto* map = node.chunkId == kCameraNode ? &cameraTargets : node.chunkId == kSpotNode ? &spotTargets : nullptr;
    if (map == nullptr) continue;
    const auto found = map->find(node.name);
    if (found != map->end()) targets[i] = found->second;
  }
  return targets;
}

}  // namespace

bool resolveHierarchy(Context& ctx, const SceneBuild& scene, Hierarchy* out) {
  if (!resolveParents(ctx, scene, &out->parents) || !checkCycles(ctx, scene, out->parents)) return false;
  out->listNames.clear();
  for (const NodeBuild& node : scene.nodes) out->listNames.push_back(listNameOf(node));
  out->targets = pairTargets(scene);
  return true;
}

}  // namespace reader3ds
