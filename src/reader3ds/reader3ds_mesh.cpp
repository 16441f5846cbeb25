// SPDX-License-Identifier: GPL-2.0-or-later
// Triangle meshes (0x4100): vertices, mapping coordinates, the mesh matrix,
// faces with their flags and the first material group. Face indices are
// checked against the vertex count once the whole mesh is read, since the
// file may give the faces before the vertices; a mirrored mesh's points are
// put in place then too, since the matrix may come after them.
#include <cstring>
#include <utility>

#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

constexpr size_t kVertexBytes = 12;
constexpr size_t kTexelBytes = 8;
constexpr size_t kFaceBytes = 8;

bool readVertices(Context& ctx, const Chunk& chunk, MeshBuild* mesh) {
  FieldReader fields(ctx, chunk);
  uint16_t count;
  if (!fields.u16(&count) || !fields.expectItems(count, kVertexBytes)) return false;
  mesh->vertices.assign(size_t(count) * 3, 0.0f);
  return fields.floats(mesh->vertices.data(), int(count) * 3);
}

bool readMapping(Context& ctx, const Chunk& chunk, MeshBuild* mesh) {
  FieldReader fields(ctx, chunk);
  uint16_t count;
  if (!fields.u16(&count) || !fields.expectItems(count, kTexelBytes)) return false;
  mesh->texels.assign(size_t(count) * 2, 0.0f);
  return fields.floats(mesh->texels.data(), int(count) * 2);
}

bool readMatrix(Context& ctx, const Chunk& chunk, MeshBuild* mesh) {
  FieldReader fields(ctx, chunk);
  return fields.floats(&mesh->record.matrix[0][0], 12);
}

// Every group's indices are checked; only the first group's material is kept.
bool readMaterialGroup(Context& ctx, const Chunk& chunk, bool first, MeshBuild* mesh) {
  FieldReader fields(ctx, chunk);
  char material[kName3ds];
  uint16_t count;
  if (!fields.string(material, kName3ds) || !fields.u16(&count) || !fields.expectItems(count, 2)) return false;
  const size_t faceCount = mesh->faceFlags.size();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t face;
    if (!fields.u16(&face)) return false;
    if (face >= faceCount) return fail(ctx, chunk.id, chunk.start, "material group face index beyond the faces");
  }
  if (first) {
    mesh->record.hasMaterialGroup = 1;
    std::strcpy(mesh->record.firstMaterial, material);
  }
  return true;
}

bool readFaces(Context& ctx, const Chunk& chunk, MeshBuild* mesh) {
  FieldReader fields(ctx, chunk);
  uint16_t count;
  if (!fields.u16(&count) || !fields.expectItems(count, kFaceBytes)) return false;
  mesh->faces.assign(size_t(count) * 3, 0);
  mesh->faceFlags.assign(count, 0);
  mesh->facesChunkStart = chunk.start;
  mesh->record.hasMaterialGroup = 0;
  mesh->record.firstMaterial[0] = '\0';
  for (size_t i = 0; i < count; ++i) {
    uint16_t* corners = &mesh->faces[3 * i];
    if (!fields.u16(&corners[0]) || !fields.u16(&corners[1]) || !fields.u16(&corners[2]) ||
        !fields.u16(&mesh->faceFlags[i]))
      return false;
  }
  ChildWalker walker(ctx, chunk, fields.position());
  Chunk part;
  bool first = true;
  while (walker.next(&part)) {
    if (part.id != kFaceMaterialGroup) continue;
    if (!readMaterialGroup(ctx, part, first, mesh)) return false;
    first = false;
  }
  return !ctx.failed;
}

bool checkFaceIndices(Context& ctx, const MeshBuild& mesh) {
  const size_t vertexCount = mesh.vertices.size() / 3;
  for (uint16_t index : mesh.faces)
    if (index >= vertexCount) return fail(ctx, kFaces, mesh.facesChunkStart, "face index beyond the vertices");
  return true;
}

// The scene player takes mapping coordinates per vertex, so only a full set
// is of use: a longer one is cut to the vertex count, a shorter one (which
// the editor never writes) is dropped and the mesh has no mapping.
void fitMapping(MeshBuild* mesh) {
  const size_t vertexCount = mesh->vertices.size() / 3;
  if (mesh->texels.size() / 2 >= vertexCount)
    mesh->texels.resize(vertexCount * 2);
  else
    mesh->texels.clear();
}

// A mesh the modeller mirrored keeps its points where the modeller shows
// them, under a mesh matrix of negative determinant. The player takes the
// points into object space through the inverse of that matrix, which
// mirrors them, and back out through the node's transform, which cannot;
// so the part would come out mirrored (on the wrong side of its pivot) and
// inside out. Mirroring the points here across the mesh's own local YZ
// plane, M * scale(-1, 1, 1) * M^-1 as the format's other readers do,
// cancels that: O + aX + bY + cZ becomes O - aX + bY + cZ, that is
// p - 2aX with a by Cramer's rule. Faces keep their corner order: the
// object space is then an unmirrored image of the modeller's part, so the
// stored winding still faces outwards there.
void mirrorIntoPlace(MeshBuild* mesh) {
  const float (*m)[3] = mesh->record.matrix;
  const double x[3] = {m[0][0], m[0][1], m[0][2]};
  const double y[3] = {m[1][0], m[1][1], m[1][2]};
  const double z[3] = {m[2][0], m[2][1], m[2][2]};
  const double yz[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
  const double determinant = x[0] * yz[0] + x[1] * yz[1] + x[2] * yz[2];
  if (!(determinant < 0.0)) return;
  for (size_t i = 0; i < mesh->vertices.size(); i += 3) {
    float* point = &mesh->vertices[i];
    double offset[3];
    for (int k = 0; k < 3; ++k) offset[k] = double(point[k]) - m[3][k];
    const double a = (offset[0] * yz[0] + offset[1] * yz[1] + offset[2] * yz[2]) / determinant;
    for (int k = 0; k < 3; ++k) point[k] = float(point[k] - 2.0 * a * x[k]);
  }
}

void setIdentity(float matrix[4][3]) {
  std::memset(matrix, 0, sizeof(float) * 12);
  for (int i = 0; i < 3; ++i) matrix[i][i] = 1.0f;
}

bool readMeshPart(Context& ctx, const Chunk& part, MeshBuild* mesh) {
  switch (part.id) {
    case kVertices: return readVertices(ctx, part, mesh);
    case kMapping: return readMapping(ctx, part, mesh);
    case kMeshMatrix: return readMatrix(ctx, part, mesh);
    case kFaces: return readFaces(ctx, part, mesh);
    default: return true;
  }
}

}  // namespace

bool readMesh(Context& ctx, const Chunk& chunk, const char* name, SceneBuild& scene) {
  MeshBuild mesh;
  std::strcpy(mesh.record.name, name);
  setIdentity(mesh.record.matrix);
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk part;
  while (walker.next(&part))
    if (!readMeshPart(ctx, part, &mesh)) return false;
  if (ctx.failed || !checkFaceIndices(ctx, mesh)) return false;
  fitMapping(&mesh);
  mirrorIntoPlace(&mesh);
  mesh.record.vertexCount = int(mesh.vertices.size() / 3);
  mesh.record.texelCount = int(mesh.texels.size() / 2);
  mesh.record.faceCount = int(mesh.faceFlags.size());
  scene.meshes.push_back(std::move(mesh));
  return true;
}

}  // namespace reader3ds
