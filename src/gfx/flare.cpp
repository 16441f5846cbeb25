#include "gfx/flare.h"

#include <GL/gl.h>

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
constexpr int kFeedbackSize = 1024;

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
  GLfloat feedback[kFeedbackSize] = {};
  glFeedbackBuffer(kFeedbackSize, GL_3D, feedback);
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_POINTS);
  glVertex3fv(position);
  glEnd();
  const GLint count = glRenderMode(GL_RENDER);
  glMatrixMode(GL_MODELVIEW);
  if (count <= 0) return 0;  // clipped: behind the camera or out of view
  if (static_cast<int>(feedback[0]) != GL_POINT_TOKEN) return 0;
  const float x = feedback[1], y = feedback[2], z = feedback[3];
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
