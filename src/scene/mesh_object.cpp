// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/mesh_object.h"

#include <cmath>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"

namespace {

// Builds, morphs and frees drawable objects. createMesh copies the file's data into one aligned
// block in a fixed order: indices, then object-space vertices, then the flatness test and the
// normals, which read what came before. saveMorphCopies freezes a mesh's shape, and morph blends
// two meshes into the live arrays, preferring frozen copies as its input. Import and morph both
// rebuild the bounding box the same way: reset, widen by each vertex, pad. Custom objects have no
// arrays and keep the box they are given.
constexpr float kBoxStart = 1e8f;
constexpr float kBoxPad = 0.001f;
constexpr size_t kAlign = 16;

// Rounds up to a multiple of 16 and leaves an aligned address alone: 0x1009 + 15 = 0x1018, and
// clearing the low four bits gives 0x1010. A call skips at most 15 bytes, so the five in
// carveStorage need at most 75 of its 2048 spare bytes.
float* alignUp(unsigned char* p) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<float*>((address + kAlign - 1) & ~(kAlign - 1));
}

float* trackedCopy(const float* source, int count) {
  float* copy = static_cast<float*>(TRACKED_MALLOC(count * static_cast<int>(sizeof(float))));
  if (copy == nullptr) FATAL("Null pointer !");
  std::memcpy(copy, source, static_cast<size_t>(count) * sizeof(float));
  return copy;
}

}  // namespace

// The five arrays share one block: 24 bytes per face, 40 per vertex and
// room to put each array on a 16-byte boundary.
void GlObject::carveStorage() {
  // A vertex takes 16 bytes of position, 16 of normal and 8 of texture coordinates; a face takes
  // 12 bytes in each of the two index arrays. With 8 vertices and 12 faces that is 288 + 320 +
  // 2048 = 2656 bytes. A new array needs its share added here.
  const int bytes = 24 * faceCount + 40 * vertexCount + 2048;
  unsigned char* block = static_cast<unsigned char*>(TRACKED_MALLOC(bytes));
  if (block == nullptr) FATAL("Null pointer !");
  // Keeps the address the allocator returned, since vertices may start a few bytes later and could
  // not be freed.
  storage = block;
  vertices = alignUp(block);
  normals = alignUp(reinterpret_cast<unsigned char*>(vertices + 4 * vertexCount));
  texCoords = alignUp(reinterpret_cast<unsigned char*>(normals + 4 * vertexCount));
  indices = reinterpret_cast<uint32_t*>(alignUp(reinterpret_cast<unsigned char*>(texCoords + 2 * vertexCount)));
  backwardIndices = reinterpret_cast<uint32_t*>(alignUp(reinterpret_cast<unsigned char*>(indices + 3 * faceCount)));
}

void GlObject::resetBox() {
  // The box starts inside out, so the first vertex sets both corners. This holds for coordinates
  // within plus or minus 1e8.
  boxMin = Vector3{kBoxStart, kBoxStart, kBoxStart};
  boxMax = Vector3{-kBoxStart, -kBoxStart, -kBoxStart};
}

void GlObject::widenBox(const float* v) {
  boxMin.x = std::fmin(boxMin.x, v[0]);
  boxMin.y = std::fmin(boxMin.y, v[1]);
  boxMin.z = std::fmin(boxMin.z, v[2]);
  boxMax.x = std::fmax(boxMax.x, v[0]);
  boxMax.y = std::fmax(boxMax.y, v[1]);
  boxMax.z = std::fmax(boxMax.z, v[2]);
}

void GlObject::padBox() {
  // The padding gives a flat mesh some thickness: a z range of 0 to 0 becomes -0.001 to 0.001.
  boxMin = Vector3{boxMin.x - kBoxPad, boxMin.y - kBoxPad, boxMin.z - kBoxPad};
  boxMax = Vector3{boxMax.x + kBoxPad, boxMax.y + kBoxPad, boxMax.z + kBoxPad};
}

// The file's vertices are in world space: take the mesh matrix and the
// pivot out, so that the node's own matrix alone places the mesh.
void GlObject::toObjectSpace(const float* fileVertices) {
  resetBox();
  Matrix34 inverse;
  Matrix34 block = meshMatrix;
  // The loop subtracts the origin itself, so only the 3x3 block is inverted here.
  block.m[3] = block.m[7] = block.m[11] = 0.0f;
  inverseOrthogonal34(block, &inverse);
  const Vector3 origin{meshMatrix.m[3], meshMatrix.m[7], meshMatrix.m[11]};
  for (int i = 0; i < vertexCount; ++i) {
    // The placement is undone in reverse: origin first, then the axes, then the pivot. With
    // identity axes, origin x 10 and pivot x 1, a file x of 15 becomes 5 and then 4.
    Vector3 d{fileVertices[3 * i] - origin.x, fileVertices[3 * i + 1] - origin.y, fileVertices[3 * i + 2] - origin.z};
    rotateVector34(inverse, d, &d);
    float* v = vertices + 4 * i;
    v[0] = d.x - pivot.x;
    v[1] = d.y - pivot.y;
    v[2] = d.z - pivot.z;
    v[3] = 1.0f;
    widenBox(v);
  }
  padBox();
}

// Area-weighted: each face adds its unnormalised cross product to its
// corners, so larger faces weigh more.
void GlObject::computeNormals() {
  // The faces add into this array, so it must start at zero. Indices and object-space vertices
  // must already be in place.
  std::memset(normals, 0, sizeof(float) * 4 * static_cast<size_t>(vertexCount));
  for (int f = 0; f < faceCount; ++f) {
    const uint32_t* face = indices + 3 * f;
    const float* a = vertices + 4 * face[0];
    const float* b = vertices + 4 * face[1];
    const float* c = vertices + 4 * face[2];
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The length is twice the triangle's area: right-angled legs of 2 and 2 give 4, legs of 1 and
    // 1 give 1. The corner order decides which side the normal points to.
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) normals[4 * face[k] + j] += n[j];
  }
  for (int i = 0; i < vertexCount; ++i) {
    float* n = normals + 4 * i;
    const double length = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                                    static_cast<double>(n[2]) * n[2]);
    // A vertex used by no face, or just by faces without area, keeps a zero normal instead of
    // becoming NaN.
    if (length > 0.0)
      for (int j = 0; j < 3; ++j) n[j] = static_cast<float>(n[j] / length);
    n[3] = 0.0f;
  }
}

GlObject* GlObject::createMesh(const char* name, int vertexCount, const float* vertices, const float* texels,
                               int faceCount, const uint16_t* faces, Material* material, const float* fileMatrix,
                               const Vector3& pivot) {
  // An empty mesh is refused before anything is allocated.
  if (vertexCount <= 0 || faceCount <= 0) {
    writeLog("\n DEBUG: Object %s has %i vertexes and %i faces ", name, vertexCount, faceCount);
    FATAL("Bad value !");
  }
  GlObject* o = TRACKED_NEW(GlObject);
  if (o == nullptr) FATAL("Null pointer !");
  o->material = material;
  // Copies at most 127 characters; the zero-initialised last byte of name ends a longer one.
  std::strncpy(o->name, name, sizeof o->name - 1);
  o->faceCount = faceCount;
  o->vertexCount = vertexCount;
  Matrix34& m = o->meshMatrix;
  const float* f = fileMatrix;
  // Each row takes one of the file's axes and one origin coordinate, which puts the origin in
  // m[3], m[7] and m[11], where toObjectSpace reads it.
  m = Matrix34{{f[0], f[1], f[2], f[9], f[3], f[4], f[5], f[10], f[6], f[7], f[8], f[11]}};
  o->worldMatrix = m;
  o->pivot = pivot;
  o->carveStorage();
  for (int i = 0; i < 3 * faceCount; ++i) {
    // Indices are checked before anything follows them into the vertex array: with 8 vertices, 7
    // is the highest accepted.
    if (faces[i] >= vertexCount) FATAL("Bad value !");
    o->indices[i] = faces[i];
  }
  // Faces {0,1,2} {3,4,5} become {3,4,5} {0,1,2}. Keeping the corner order keeps the winding, and
  // so which side counts as the front.
  for (int f = 0; f < faceCount; ++f)
    for (int k = 0; k < 3; ++k) o->backwardIndices[3 * f + k] = o->indices[3 * (faceCount - 1 - f) + k];
  for (int i = 0; i < vertexCount; ++i) {
    o->texCoords[2 * i] = texels != nullptr ? texels[2 * i] : 0.0f;
    // v changes sign, so 0.25 is stored as -0.25, which a repeating texture samples at 0.75.
    o->texCoords[2 * i + 1] = texels != nullptr ? -texels[2 * i + 1] : 0.0f;
  }
  o->toObjectSpace(vertices);
  // Tested after toObjectSpace, so the plane is in object space like the vertices.
  o->isFlat = findMeshPlane(o->vertices, vertexCount, &o->flatPlane) ? 1 : 0;
  o->computeNormals();
  o->worldMatrix = m;
  if (texels == nullptr) {
    // Without mapping, the normal's direction picks the texel: a cheap
    // environment-like look.
    for (int i = 0; i < vertexCount; ++i) {
      // Needs the finished normals, which is why the earlier loop could only store zeros for an
      // unmapped mesh.
      o->texCoords[2 * i] = o->normals[4 * i];
      o->texCoords[2 * i + 1] = o->normals[4 * i + 1];
    }
  }
  return o;
}

GlObject* GlObject::createCustom(Material* material, const char* name, const Matrix34& world, const float* boxMin,
                                 const float* boxMax, DrawCallback callback) {
  // draw would accept a null callback and show nothing, so a custom object without one is refused
  // here.
  if (callback == nullptr || material == nullptr || name == nullptr) FATAL("Null pointer !");
  GlObject* o = TRACKED_NEW(GlObject);
  if (o == nullptr) FATAL("Null pointer !");
  o->drawCallback = callback;
  o->isCustom = 1;
  identity34(&o->meshMatrix);
  o->boxMin = Vector3{boxMin[0], boxMin[1], boxMin[2]};
  o->boxMax = Vector3{boxMax[0], boxMax[1], boxMax[2]};
  o->material = material;
  o->worldMatrix = world;
  std::strncpy(o->name, name, sizeof o->name - 1);
  return o;
}

void GlObject::destroy(GlObject* object) {
  if (object == nullptr) return;
  // One free releases the five mesh arrays, while the morph copies are three blocks of their own.
  // The material is left alone because the scene owns it.
  if (object->storage != nullptr) TRACKED_FREE(object->storage);
  if (object->hasMorphCopies) {
    TRACKED_FREE(object->morphVertices);
    TRACKED_FREE(object->morphTexCoords);
    TRACKED_FREE(object->morphNormals);
  }
  trackedDelete(object);
}

void GlObject::saveMorphCopies() {
  // A second save would leak the first copies and could freeze a shape that is already morphed.
  // Custom objects have no arrays to copy.
  if (hasMorphCopies == 1 || isCustom) return;
  hasMorphCopies = 1;
  isFlat = 0;
  morphVertices = trackedCopy(vertices, 4 * vertexCount);
  morphTexCoords = trackedCopy(texCoords, 2 * vertexCount);
  morphNormals = trackedCopy(normals, 4 * vertexCount);
}

void GlObject::morph(const GlObject* source, const GlObject* target, float t) {
  if (hasMorphCopies == 0) return;
  // A source or target that morphs itself may already have new live arrays this frame. Its frozen
  // copy gives the same result whatever order the meshes are processed in.
  auto pick = [](const GlObject* o, const float* copy, const float* live) { return o->hasMorphCopies ? copy : live; };
  const float* sv = pick(source, source->morphVertices, source->vertices);
  const float* sn = pick(source, source->morphNormals, source->normals);
  const float* st = pick(source, source->morphTexCoords, source->texCoords);
  const float* tv = pick(target, target->morphVertices, target->vertices);
  const float* tn = pick(target, target->morphNormals, target->normals);
  const float* tt = pick(target, target->morphTexCoords, target->texCoords);
  // Vertices are paired by index, so the three meshes must have equal vertex counts.
  if (sv == nullptr || sn == nullptr || st == nullptr || tv == nullptr || tn == nullptr || tt == nullptr ||
      source->vertexCount != vertexCount || target->vertexCount != vertexCount)
    FATAL("Morpher error !");
  // At t = 0.25 a coordinate going from 0 to 8 becomes 0.75 * 0 + 0.25 * 8 = 2. The weights add up
  // to 1, so a fourth component of 1 in both shapes stays 1.
  const float s = 1.0f - t;
  resetBox();
  for (int i = 0; i < vertexCount; ++i) {
    for (int j = 0; j < 4; ++j) {
      vertices[4 * i + j] = s * sv[4 * i + j] + t * tv[4 * i + j];
      normals[4 * i + j] = s * sn[4 * i + j] + t * tn[4 * i + j];
    }
    for (int j = 0; j < 2; ++j) texCoords[2 * i + j] = s * st[2 * i + j] + t * tt[2 * i + j];
    widenBox(vertices + 4 * i);
  }
  padBox();
}
