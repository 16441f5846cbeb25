// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/flare.h"

#include "glcompat/gl_entry.h"

#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/gldriver.h"

FlareSet* g_flares = nullptr;

namespace {

struct FlareLayout {
  const char* picture;  // null: the main picture given at creation
  float position;       // along the line centre -> flare, 1 at the flare
  int halfSize;         // 1024ths of the half-viewport
};

constexpr FlareLayout kLayout[kFlarePictures] = {
    {nullptr, 1.0f, 458},           {"flare/FAR1.GIF", 1.3f, 86},     {"flare/NEAR1.GIF", 0.509f, 41},
    {"flare/NEAR2.GIF", 0.461f, 123}, {"flare/NEAR3.GIF", 0.416f, 61},  {"flare/NEAR4.GIF", 0.2f, 43},
    {"flare/NEAR5.GIF", 0.0f, 11},    {"flare/NEAR6.GIF", -0.271f, 27}, {"flare/NEAR7.GIF", -0.416f, 80},
    {"flare/NEAR8.GIF", -0.447f, 143}, {"flare/NEAR9.GIF", -0.475f, 41}, {"flare/NEAR10.GIF", -0.643f, 61},
    {"flare/NEAR11.GIF", -0.674f, 60}, {"flare/NEAR12.GIF", -1.0f, 213}, {"flare/NEAR13.GIF", -1.333f, 410},
};

constexpr double kDegreesPerRadian = 57.29577951308232;

// Where GL would put `position` with the current matrices, viewport and
// depth range: window x, y and depth, as a point drawn there would land.
// False when the point is clipped (behind the camera or outside the view
// volume). Done here rather than through GL's feedback mode: switching the
// render mode every frame made Mesa keep memory it never gave back.
bool projectToWindow(const float* position, float* x, float* y, float* depth) {
  GLdouble modelview[16], projection[16], range[2];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_DEPTH_RANGE, range);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double object[4] = {position[0], position[1], position[2], 1.0};
  double eye[4], clip[4];
  for (int r = 0; r < 4; ++r) {
    eye[r] = 0.0;
    for (int c = 0; c < 4; ++c) eye[r] += modelview[c * 4 + r] * object[c];
  }
  for (int r = 0; r < 4; ++r) {
    clip[r] = 0.0;
    for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
  }
  const double w = clip[3];
  for (int i = 0; i < 3; ++i)
    if (!(clip[i] >= -w && clip[i] <= w)) return false;
  if (!(w > 0.0)) return false;
  *x = static_cast<float>(viewport[0] + (clip[0] / w + 1.0) * 0.5 * viewport[2]);
  *y = static_cast<float>(viewport[1] + (clip[1] / w + 1.0) * 0.5 * viewport[3]);
  *depth = static_cast<float>(range[0] + (clip[2] / w + 1.0) * 0.5 * (range[1] - range[0]));
  return true;
}

void applyFlareMaterial(Material* m, const float* color, int addMode) {
  m->apply(0.0f);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, addMode == 1 ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_COLOR_MATERIAL);
  glColor4fv(color);
  glMatrixMode(GL_MODELVIEW);
}

// A quad of half-size (hx, hy) around the current origin, the picture
// turned half a turn as the flare pictures expect.
void quad(float hx, float hy) {
  glBegin(GL_QUADS);
  glTexCoord2f(1, 1);
  glVertex2f(-hx, -hy);
  glTexCoord2f(0, 1);
  glVertex2f(hx, -hy);
  glTexCoord2f(0, 0);
  glVertex2f(hx, hy);
  glTexCoord2f(1, 0);
  glVertex2f(-hx, hy);
  glEnd();
}

void drawFlare(float x, float y, const float* color, int addMode, int falloff, float angle, float width,
               float height) {
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  applyFlareMaterial(g_flares->materials[0], color, addMode);
  const float halfW = static_cast<float>(g_driver->width) / 2.0f;
  const float halfH = static_cast<float>(g_driver->height) / 2.0f;
  const float nx = (x - halfW) / halfW;
  const float ny = (y - halfH) / halfH;
  glLoadIdentity();
  glTranslatef(kLayout[0].position * nx, kLayout[0].position * ny, 0.0f);
  glRotatef(static_cast<float>(angle * kDegreesPerRadian), 0.0f, 0.0f, 1.0f);
  const float mainHalf = static_cast<float>(kLayout[0].halfSize) / 1024.0f;
  quad(width != 0.0f ? width / 2.0f : mainHalf, height != 0.0f ? height / 2.0f : mainHalf);
  if (falloff == 0) return;
  glLoadIdentity();
  for (int i = 1; i < kFlarePictures; ++i) {
    applyFlareMaterial(g_flares->materials[i], color, addMode);
    const float k = kLayout[i].position;
    const float h = static_cast<float>(kLayout[i].halfSize) / 1024.0f;
    glPushMatrix();
    glTranslatef(k * nx, k * ny, 0.0f);
    quad(h, h);
    glPopMatrix();
  }
}

void pushMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void popMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

bool flarePointInView(const float* position, int* pixelX, int* pixelY) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  glMatrixMode(GL_MODELVIEW);
  if (!projectToWindow(position, &x, &y, &z)) return false;
  *pixelX = static_cast<int>(x);
  *pixelY = static_cast<int>(y);
  return true;
}

void createFlareSet(const char* mainPicture) {
  g_flares = TRACKED_NEW(FlareSet);
  if (g_flares == nullptr) FATAL("Null pointer !");
  for (int i = 0; i < kFlarePictures; ++i)
    // Clamped edges: no bleeding in from the picture's opposite side.
    g_flares->materials[i] =
        createPictureMaterial(kLayout[i].picture != nullptr ? kLayout[i].picture : mainPicture, 0, TEX_SOLID);
}

void destroyFlareSet() {
  if (g_flares == nullptr) return;
  for (Material*& m : g_flares->materials) {
    if (m == nullptr) continue;
    m->unload();
    trackedDelete(m);
    m = nullptr;
  }
  trackedDelete(g_flares);
  g_flares = nullptr;
}

int drawFlareTested(const float* color, const float* position, int addMode, int falloff, float angle,
                    float* screenX, float* screenY, int depthTest) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  glMatrixMode(GL_MODELVIEW);
  if (!projectToWindow(position, &x, &y, &z)) return 0;  // clipped: behind the camera or out of view
  GLfloat stored = 1.0f;
  glReadPixels(static_cast<int>(x), static_cast<int>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
  if (depthTest == 1 && stored < z) return 0;  // something nearer covers it
  pushMatrices();
  *screenX = x;
  *screenY = y;
  drawFlare(x, y, color, addMode, falloff, angle, 0.0f, 0.0f);
  popMatrices();
  return 1;
}

void drawFlareAt(float x, float y, const float* color, int addMode, int falloff, float angle, float width,
                 float height) {
  pushMatrices();
  drawFlare(x, y, color, addMode, falloff, angle, width, height);
  popMatrices();
}
