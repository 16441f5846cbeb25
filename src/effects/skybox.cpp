// SPDX-License-Identifier: GPL-2.0-or-later
// SkyBox: creation of its seven materials, the per-frame time and the draw.
#include "effects/skybox.h"

#include "glcompat/gl_entry.h"

#include <cmath>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/skybox_local.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"

namespace {

// Faces are drawn in this order: front and back, then the sides, then sky
// and ground.
constexpr int kFaceOrder[6] = {0, 2, 1, 3, 4, 5};

// A sky material built in code rather than read from a texinfo file: the
// picture as it is, no mipmaps, not repeated (so the cube's seams stay
// clean), ordinary blending.
Material* skyMaterial(const char* picture) {
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  describePictureMaterial(m, picture, 0, TEX_SOLID);
  return m;
}

// Clouds repeat over the dome and blend by brightness: bright cloud pixels
// cover the sky, dark ones let it through.
Material* cloudMaterial(const char* picture) {
  Material* m = skyMaterial(picture);
  m->Repeat = 1;
  m->DestAlpha = GL_ONE_MINUS_SRC_COLOR;
  m->AlphaCalc = TEX_CLRBLEND1;
  return m;
}

void unloadAndFree(Material* m) {
  if (m == nullptr) return;
  m->unload();
  trackedDelete(m);
}

// A fixed lens whatever the viewport's shape, looking from the origin.
void setSkyView(const Vector3& direction, const Vector3& up) {
  Vector3 d = direction;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length > 0.0f) {
    d = {d.x / length, d.y / length, d.z / length};
  } else {
    d = {0.0f, 0.0f, 0.0f};
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.33 * g_driver->sideWidening(), 1.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, 0.0, d.x, d.y, d.z, up.x, up.y, up.z);
}

// An opaque face leaves blending off: its "source alpha, one minus source
// alpha" blend with alpha 1 gives the fragment as it is (see
// Material::drawsFullAlpha), without reading the frame back.
void drawFace(const SkyFace& face, Material* material, float time, bool unblendedWhenOpaque) {
  material->apply(time);
  glDisable(GL_DEPTH_TEST);
  const bool unblended = unblendedWhenOpaque && material->drawsFullAlpha();
  if (unblended) glDisable(GL_BLEND);
  glBegin(GL_TRIANGLES);
  for (unsigned char i : face.triangles) {
    const SkyCorner& c = face.corners[i];
    glTexCoord2f(c.s, c.t);
    glVertex3f(c.x, c.y, c.z);
  }
  glEnd();
  if (unblended) glEnable(GL_BLEND);
}

// The dome turns one degree per frame about a slightly tilted axis and
// drifts on a slow circle (period 360 pi frames).
void drawClouds(Material* clouds, float materialTime, float rotationTime) {
  computeCloudTexCoords();
  clouds->apply(materialTime);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glRotatef(rotationTime, 0.1f, 0.1f, 1.0f);
  const float a = rotationTime / 180.0f;
  glTranslatef(std::sin(a), std::cos(a), std::sin(a));
  const Vector3* v = cloudSphereVertices();
  const unsigned short* triangles = cloudSphereTriangles();
  const float* st = cloudTexCoords();
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 3 * kCloudTriangleCount; ++i) {
    const int k = triangles[i];
    glTexCoord2f(st[2 * k], st[2 * k + 1]);
    glVertex3f(0.75f * v[k].x, 0.75f * v[k].y, 0.33f * v[k].z);
  }
  glEnd();
}

}  // namespace

SkyBox* createSkyBox(const char* clouds, const char* stex0, const char* stex1, const char* stex2,
                     const char* stex3, const char* stex4, const char* stex5) {
  SkyBox* sky = TRACKED_NEW(SkyBox);
  if (sky == nullptr) FATAL("Null pointer !");
  if (clouds != nullptr) {
    sky->clouds = cloudMaterial(clouds);
    sky->clouds->load();
  }
  const char* names[6] = {stex0, stex1, stex2, stex3, stex4, stex5};
  for (int i = 0; i < 6; ++i) {
    sky->faces[i] = skyMaterial(names[i]);
    sky->faces[i]->load();
  }
  sky->rotationTime = 0.0f;
  sky->materialTime = 0.0f;
  return sky;
}

void releaseSkyBox(SkyBox* sky) {
  if (sky == nullptr) return;
  unloadAndFree(sky->clouds);
  for (Material* face : sky->faces) unloadAndFree(face);
  trackedDelete(sky);
}

void SkyBox::setTime(float t) {
  rotationTime = t;
  materialTime = t;
}

void SkyBox::draw(const Vector3& direction, const Vector3& up, int reset) {
  if (reset == 1) g_driver->setDefaultState();
  setSkyView(direction, up);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glColor3f(1.0f, 1.0f, 1.0f);
  for (int i : kFaceOrder) drawFace(kSkyFaces[i], faces[i], materialTime, unblendedOpaqueFaces);
  if (clouds != nullptr) drawClouds(clouds, materialTime, rotationTime);
}
