// SPDX-License-Identifier: GPL-2.0-or-later
// The yardstick for the frame's fixed costs: the least a player can do to
// show a .3ds scene. It reads the file with lib3ds, compiles each mesh into
// a display list with smooth normals and its material's diffuse colour, and
// draws the lists lit by one light through the first camera, with plain
// fixed-function GL on the same offscreen context the program uses (window,
// driver set-up and swap through the program's own code). What the program
// spends beyond this on the same scene and size is its own overhead.
//
//   reference_player --write-scenes DIR     writes small.3ds (a 12-face cube)
//                                           and large.3ds (an 8,192-face grid)
//   reference_player FILE.3ds WIDTH HEIGHT FRAMES
//                                           draws FRAMES frames and prints
//                                           "cpu/frame X ms  wall median Y ms"
//   reference_player --fill WIDTH HEIGHT FRAMES
//                                           the machine's fill floor: one
//                                           textured quad over the whole
//                                           frame each frame, the same line
//                                           and "ns/fragment Z"
//
// scripts/frame-costs.sh runs it beside the program.
#include <GL/gl.h>
#include <GL/glu.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"

namespace {

// The 64 x 64 wavy grid of the larger scene: 8,192 triangles.
void gridMesh(SceneBuilder* b) {
  constexpr int kCells = 64;
  std::vector<float> v;
  std::vector<uint16_t> f;
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i)
      v.insert(v.end(), {-4.0f + 8.0f * i / kCells, -4.0f + 8.0f * j / kCells,
                         0.3f * std::sin(0.4f * static_cast<float>(i)) * std::cos(0.3f * static_cast<float>(j))});
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const auto a = static_cast<uint16_t>(j * (kCells + 1) + i);
      const auto c = static_cast<uint16_t>(a + kCells + 1);
      f.insert(f.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(c + 1), a,
                         static_cast<uint16_t>(c + 1), c});
    }
  b->mesh("Grid", v, f, "Grey");
}

bool writeScenes(const std::string& dir) {
  SceneBuilder small;
  small.material("Grey", {0.8f, 0.8f, 0.8f});
  small.cube("Cube", {0, 0, 0}, 4.0f, "Grey");
  small.camera("Camera01", {{0, {0, -10, 5}}}, {0, 0, 0}, 45.0f);
  small.omni("Omni01", {0, -10, 10}, {1, 1, 1});
  SceneBuilder large;
  large.material("Grey", {0.8f, 0.8f, 0.8f});
  gridMesh(&large);
  large.camera("Camera01", {{0, {0, -10, 5}}}, {0, 0, 0}, 45.0f);
  large.omni("Omni01", {0, -10, 10}, {1, 1, 1});
  return small.save(dir + "/small.3ds") && large.save(dir + "/large.3ds");
}

GLuint compileMesh(Lib3dsFile* file, Lib3dsMesh* mesh) {
  std::vector<Lib3dsVector> normals(3 * mesh->faces);
  lib3ds_mesh_calculate_normals(mesh, normals.data());
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  const char* current = nullptr;
  glBegin(GL_TRIANGLES);
  for (Lib3dsDword i = 0; i < mesh->faces; ++i) {
    const Lib3dsFace& face = mesh->faceL[i];
    if (current == nullptr || std::strcmp(current, face.material) != 0) {
      current = face.material;
      const Lib3dsMaterial* m = lib3ds_file_material_by_name(file, face.material);
      const GLfloat grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
      glEnd();
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m != nullptr ? m->diffuse : grey);
      glBegin(GL_TRIANGLES);
    }
    for (int k = 0; k < 3; ++k) {
      glNormal3fv(normals[3 * i + k]);
      glVertex3fv(mesh->pointL[face.points[k]].pos);
    }
  }
  glEnd();
  glEndList();
  return list;
}

// Camera, light and the lists: what every frame of the reference does.
void drawFrame(const Lib3dsCamera* camera, const std::vector<GLuint>& lists, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The program's projection (a square one stretched over the window), so
  // that both players shade the same pixels.
  gluPerspective(camera->fov, 1.0, std::max(camera->near_range, 1.0f), camera->far_range);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(camera->position[0], camera->position[1], camera->position[2], camera->target[0], camera->target[1],
            camera->target[2], 0, 0, 1);
  const GLfloat light[4] = {0.0f, -10.0f, 10.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  for (GLuint list : lists) glCallList(list);
}

int play(const char* path, int width, int height, int frames) {
  GlTestContext gl(width, height);
  Lib3dsFile* file = lib3ds_file_load(path);
  if (file == nullptr || file->cameras == nullptr) {
    std::fprintf(stderr, "reference_player: cannot read %s (or it has no camera)\n", path);
    return 1;
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  std::vector<GLuint> lists;
  for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) lists.push_back(compileMesh(file, m));
  // Timed from the end of loading, as the program's statistics are: the
  // first frame, which builds the driver's shaders, is counted.
  std::vector<double> walls(static_cast<size_t>(frames));
  const double cpu0 = platform::processCpuMs();
  double last = platform::clockMs();
  for (double& wall : walls) {
    drawFrame(file->cameras, lists, width, height);
    gl.driver()->swapBuffers();
    const double now = platform::clockMs();
    wall = now - last;
    last = now;
  }
  const double cpu = platform::processCpuMs() - cpu0;
  std::sort(walls.begin(), walls.end());
  std::printf("cpu/frame %.3f ms  wall median %.3f ms\n", cpu / frames, walls[walls.size() / 2]);
  for (GLuint list : lists) glDeleteLists(list, 1);
  lib3ds_file_free(file);
  return 0;
}

// The cheapest a frame's every pixel can be drawn with a picture on it:
// one bilinear-filtered, unblended, unlit quad without depth, nothing else.
int fill(int width, int height, int frames) {
  GlTestContext gl(width, height);
  constexpr int kSide = 256;
  std::vector<unsigned char> texels(3 * kSide * kSide);
  unsigned seed = 1;
  for (unsigned char& c : texels) c = static_cast<unsigned char>((seed = seed * 214013u + 2531011u) >> 16);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::vector<double> walls(static_cast<size_t>(frames));
  const double cpu0 = platform::processCpuMs();
  double last = platform::clockMs();
  for (double& wall : walls) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    gl.driver()->swapBuffers();
    const double now = platform::clockMs();
    wall = now - last;
    last = now;
  }
  const double cpu = platform::processCpuMs() - cpu0;
  std::sort(walls.begin(), walls.end());
  std::printf("cpu/frame %.3f ms  wall median %.3f ms  ns/fragment %.3f\n", cpu / frames, walls[walls.size() / 2],
              1e6 * cpu / frames / (static_cast<double>(width) * height));
  glDeleteTextures(1, &texture);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--fill") == 0 && std::atoi(argv[4]) > 0)
    return fill(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 3 && std::strcmp(argv[1], "--write-scenes") == 0) return writeScenes(argv[2]) ? 0 : 1;
  if (argc == 5 && std::atoi(argv[4]) > 0) return play(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: reference_player --write-scenes DIR | FILE.3ds WIDTH HEIGHT FRAMES | --fill WIDTH HEIGHT "
               "FRAMES\n");
  return 2;
}
