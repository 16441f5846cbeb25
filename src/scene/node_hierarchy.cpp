// SPDX-License-Identifier: GPL-2.0-or-later
// Parents by name, rebuilt every time they are asked for.
#include <cstdio>
#include <cstring>

#include "core/fatal_error.h"
#include "scene/node_animators.h"

namespace {

// Turns a parent's name into its world matrix. parentMatrix finds the node, builds its local
// matrix from the current transform and recurses through the grandparents until a node has no
// parent. Names with the dummy prefix are searched among dummies, others among objects, and a
// missing or ambiguous name is fatal. Nothing is stored between calls, so the result is as current
// as the last evaluation of the chain's nodes.
constexpr const char* kDummyPrefix = "$$$DUMMY";
// A chain deeper than every node of the scene can only be a cycle; the
// reader refuses cycles, this is the last guard against endless recursion.
constexpr int kMaxDepthSlack = 1;

// 8 is the length of the prefix, so whatever follows it, such as ".arm", is ignored here and
// matched in findDummy.
bool isDummyName(const char* name) { return std::strncmp(name, kDummyPrefix, 8) == 0; }

const NodeTransform* findDummy(const char* name, const NodeSet& nodes, const char** parent) {
  if (nodes.dummyCount == 0) FATAL("Parent not found ! (dummys)");
  const KDummy* found = nullptr;
  for (int i = 0; i < nodes.dummyCount; ++i) {
    char full[256];
    // Dummies share a node name and differ by instance, so the two are joined with a dot, as
    // parent names write them. The buffer holds 255 characters, and a longer name is cut.
    std::snprintf(full, sizeof full, "%s.%s", nodes.dummies[i]->node->name, nodes.dummies[i]->node->instance);
    if (std::strcmp(full, name) != 0) continue;
    if (found != nullptr) FATAL("More than one parent found ! (dummys) ");
    found = nodes.dummies[i];
  }
  if (found == nullptr) FATAL("Parent not found ! (dummys)");
  *parent = found->node->parentName;
  return &found->transform;
}

const NodeTransform* findObject(const char* name, const NodeSet& nodes, const char** parent) {
  const KObj* found = nullptr;
  for (int i = 0; i < nodes.objectCount; ++i) {
    if (std::strcmp(nodes.objects[i]->node->name, name) != 0) continue;
    // The whole list is searched, because two objects of one name would leave the parent
    // ambiguous.
    if (found != nullptr) FATAL("More than one parent found ! (objects) ");
    found = nodes.objects[i];
  }
  if (found == nullptr) FATAL("Parent not found ! (objects)");
  *parent = found->node->parentName;
  return &found->transform;
}

void parentMatrixAt(const char* name, const NodeSet& nodes, Matrix34* out, int depth) {
  // With 3 objects and 2 dummies the limit is 3 + 2 + 1 = 6, so depth 7 stops the recursion.
  if (depth > nodes.objectCount + nodes.dummyCount + kMaxDepthSlack) FATAL("Parent not found ! (objects)");
  const char* grandParent = nullptr;
  const NodeTransform* t = isDummyName(name) ? findDummy(name, nodes, &grandParent) : findObject(name, nodes, &grandParent);
  Matrix34 local;
  localMatrix(*t, &local);
  if (grandParent == nullptr || grandParent[0] == '\0') {
    *out = local;
    return;
  }
  Matrix34 above;
  // The parent's world matrix must be complete before this node is placed under it.
  parentMatrixAt(grandParent, nodes, &above, depth + 1);
  composeWithParent(above, local, out);
}

}  // namespace

void localMatrix(const NodeTransform& t, Matrix34* out) {
  Matrix34 l;
  identity34(&l);
  mul34(t.rotation, l, &l);
  Matrix34 s;
  identity34(&s);
  s.m[0] = t.scale.x;
  s.m[5] = t.scale.y;
  s.m[10] = t.scale.z;
  mul34(s, l, &l);
  // The position is written last, so neither scale nor rotation affects it.
  l.m[3] = t.position.x;
  l.m[7] = t.position.y;
  l.m[11] = t.position.z;
  *out = l;
}

void composeWithParent(const Matrix34& parent, const Matrix34& local, Matrix34* out) {
  Matrix34 tp, tl, product;
  // Multiplying the transposes and transposing back reverses the factors of the 3x3 blocks, since
  // the transpose of (A^T B^T) is B A. Swapping the arguments would apply the parent before the
  // child.
  transposeBlock34(parent, &tp);
  transposeBlock34(local, &tl);
  mul34(tp, tl, &product);
  transposeBlock34(product, out);
}

void parentMatrix(const char* name, const NodeSet& nodes, Matrix34* out) {
  identity34(out);
  parentMatrixAt(name, nodes, out, 0);
}
