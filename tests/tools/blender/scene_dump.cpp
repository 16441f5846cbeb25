// SPDX-License-Identifier: GPL-2.0-or-later
// scene_dump SHOW-FOLDER SCENE.3ds FRAME...: loads a scene the way the
// player does (the scene player, in a hidden GL context, from inside the
// show folder so that its pictures are found) and, as a reference, with
// lib3ds; prints as JSON, per frame, where each reads every mesh vertex in
// world space (the player with its normals, as GL receives them), the
// cameras' positions and targets, the player's projection of each camera,
// the lights' positions and targets; the player's faces too, to tell which way they wind. The Blender
// exporter's tests compare this with Blender's own
// values.
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/vector.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/math.h"
#include "scene/scene_player.h"
#include "support/gl_test_context.h"

namespace {

void printVector(const float* v, int count) {
  std::printf("[");
  for (int i = 0; i < count; ++i) std::printf("%s%.6g", i > 0 ? "," : "", double(v[i]));
  std::printf("]");
}

// What GL makes of a mesh: the world matrix (column-major) on each point,
// its inverse transpose on each normal.
void printPlayerMesh(const GlObject& o) {
  Matrix4 world;
  toMatrix4(o.worldMatrix, &world);
  const float* m = world.m;
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m[4 * c + r];
  // Cofactors: the inverse transpose up to a positive factor (the
  // determinant's sign folded in).
  double cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
    }
  const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
  std::printf("\"%s\":{\"points\":[", o.name);
  for (int i = 0; i < o.vertexCount; ++i) {
    const float* v = o.vertices + 4 * i;
    const float* n = o.normals + 4 * i;
    float out[6];
    for (int r = 0; r < 3; ++r) out[r] = float(a[r][0] * v[0] + a[r][1] * v[1] + a[r][2] * v[2] + m[12 + r]);
    double wn[3], length = 0;
    for (int r = 0; r < 3; ++r) {
      wn[r] = (cof[r][0] * n[0] + cof[r][1] * n[1] + cof[r][2] * n[2]) * (det < 0 ? -1 : 1);
      length += wn[r] * wn[r];
    }
    length = std::sqrt(length);
    for (int r = 0; r < 3; ++r) out[3 + r] = float(length > 0 ? wn[r] / length : 0);
    std::printf("%s", i > 0 ? "," : "");
    printVector(out, 6);
  }
  std::printf("],\"faces\":[");
  for (int f = 0; f < o.faceCount; ++f) {
    const uint32_t* face = o.indices + 3 * f;
    std::printf("%s[%u,%u,%u]", f > 0 ? "," : "", face[0], face[1], face[2]);
  }
  std::printf("]}");
}

void printPlayer(PLAYER_3DS& scene, float frame) {
  scene.animate(frame);
  std::printf("{\"meshes\":{");
  for (int i = 0; i < scene.objectCount; ++i) {
    std::printf("%s", i > 0 ? "," : "");
    printPlayerMesh(*scene.objects[i]);
  }
  std::printf("},\"cameras\":{");
  for (int i = 0; i < scene.cameraCount; ++i) {
    Camera& c = *scene.cameras[i];
    c.aspect = 1.0f;
    c.applyCamera();
    std::printf("%s\"%s\":{\"position\":", i > 0 ? "," : "", c.name);
    printVector(&c.position.x, 3);
    std::printf(",\"target\":");
    printVector(&c.target.x, 3);
    std::printf(",\"fov\":%.6g,\"projection\":", double(c.fov));
    printVector(c.combined.m, 16);
    std::printf("}");
  }
  std::printf("},\"lights\":{");
  for (int i = 0; i < scene.lightCount; ++i) {
    const Light& l = *scene.lights[i];
    std::printf("%s\"%s\":{\"spot\":%s,\"position\":", i > 0 ? "," : "", l.name, l.isSpot ? "true" : "false");
    printVector(&l.position.x, 3);
    std::printf(",\"target\":");
    printVector(&l.target.x, 3);
    std::printf(",\"cutoff\":%.6g}", double(l.spotCutoff));
  }
  std::printf("}}");
}

// lib3ds's own reading: node matrix, pivot, inverse mesh matrix.
void printLib3dsNodes(Lib3dsFile* file, Lib3dsNode* node, bool* first) {
  for (; node != nullptr; node = node->next) {
    if (node->type == LIB3DS_OBJECT_NODE && std::string(node->name) != "$$$DUMMY") {
      Lib3dsMesh* mesh = lib3ds_file_mesh_by_name(file, node->name);
      if (mesh != nullptr) {
        Lib3dsMatrix inverse, m;
        lib3ds_matrix_copy(inverse, mesh->matrix);
        lib3ds_matrix_inv(inverse);
        lib3ds_matrix_copy(m, node->matrix);
        const Lib3dsVector& pivot = node->data.object.pivot;
        lib3ds_matrix_translate_xyz(m, -pivot[0], -pivot[1], -pivot[2]);
        lib3ds_matrix_mult(m, inverse);
        std::printf("%s\"%s\":[", *first ? "" : ",", node->name);
        *first = false;
        for (Lib3dsDword i = 0; i < mesh->points; ++i) {
          Lib3dsVector out;
          lib3ds_vector_transform(out, m, mesh->pointL[i].pos);
          std::printf("%s", i > 0 ? "," : "");
          printVector(out, 3);
        }
        std::printf("]");
      }
    }
    printLib3dsNodes(file, node->childs, first);
  }
}

void printLib3ds(Lib3dsFile* file, float frame) {
  lib3ds_file_eval(file, frame);
  std::printf("{\"meshes\":{");
  bool first = true;
  printLib3dsNodes(file, file->nodes, &first);
  std::printf("},\"cameras\":{");
  first = true;
  for (Lib3dsNode* node = file->nodes; node != nullptr; node = node->next) {
    if (node->type != LIB3DS_CAMERA_NODE) continue;
    Lib3dsNode* target = lib3ds_file_node_by_name(file, node->name, LIB3DS_TARGET_NODE);
    std::printf("%s\"%s\":{\"position\":", first ? "" : ",", node->name);
    first = false;
    printVector(node->data.camera.pos, 3);
    if (target != nullptr) {
      std::printf(",\"target\":");
      printVector(target->data.target.pos, 3);
    }
    std::printf("}");
  }
  std::printf("}}");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: scene_dump SHOW-FOLDER SCENE.3ds FRAME...\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  g_settings.brightness = 1.0f;
  GlTestContext context(64, 64);
  PLAYER_3DS* scene = new PLAYER_3DS(argv[2]);
  Lib3dsFile* reference = lib3ds_file_load(argv[2]);
  if (reference == nullptr) {
    std::fprintf(stderr, "lib3ds cannot read %s\n", argv[2]);
    return 1;
  }
  std::printf("{\"player\":{");
  for (int i = 3; i < argc; ++i) {
    std::printf("%s\"%s\":", i > 3 ? "," : "", argv[i]);
    printPlayer(*scene, std::strtof(argv[i], nullptr));
  }
  std::printf("},\"lib3ds\":{");
  for (int i = 3; i < argc; ++i) {
    std::printf("%s\"%s\":", i > 3 ? "," : "", argv[i]);
    printLib3ds(reference, std::strtof(argv[i], nullptr));
  }
  std::printf("}}\n");
  lib3ds_file_free(reference);
  delete scene;
  return 0;
}
