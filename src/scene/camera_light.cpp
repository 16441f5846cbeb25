// SPDX-License-Identifier: GPL-2.0-or-later
// Cameras and lights as OpenGL sees them.
#include "glcompat/gl_entry.h"

#include <cmath>

#include "gfx/gldriver.h"
#include "scene/scene_types.h"

// Loads a camera's projection and view into OpenGL's matrix stacks, and a light's parameters into
// one light slot. For lights placed in world space the camera goes first, because glLightfv
// transforms positions and spot directions by the modelview matrix current at the call.
void Camera::applyCamera(float widening) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov, aspect * widening, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, up.x, up.y, up.z);
  // Both matrices are read back before mul4, which builds combined from these copies.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
  glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
  mul4(projection, modelview, &combined);
}

void Light::applyLight(unsigned glLight) const {
  // With maxLights at 8, GL_LIGHT0 + 8 gives 8 and is skipped. Returning here leaves the slot as
  // it was, enabled or not.
  if (disabled || static_cast<int>(glLight - GL_LIGHT0) >= g_driver->maxLights) return;
  glEnable(glLight);
  glLightf(glLight, GL_CONSTANT_ATTENUATION, constantAttenuation);
  glLightf(glLight, GL_LINEAR_ATTENUATION, linearAttenuation);
  glLightf(glLight, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
  const GLfloat a[] = {ambient[0], ambient[1], ambient[2], 1.0f};
  const GLfloat d[] = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
  const GLfloat s[] = {specular[0], specular[1], specular[2], 1.0f};
  glLightfv(glLight, GL_AMBIENT, a);
  glLightfv(glLight, GL_DIFFUSE, d);
  glLightfv(glLight, GL_SPECULAR, s);
  if (isSpot) {
    const GLfloat p[] = {position.x, position.y, position.z, 1.0f};
    glLightfv(glLight, GL_POSITION, p);
    glLightf(glLight, GL_SPOT_EXPONENT, spotExponent);
    glLightf(glLight, GL_SPOT_CUTOFF, spotCutoff);
    double dx = target.x - position.x, dy = target.y - position.y, dz = target.z - position.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // An offset of (0, 3, 4) has length 5 and gives (0, 0.6, 0.8); when target and position
    // coincide, the zeros stay and nothing is divided by 0.
    GLfloat direction[] = {0.0f, 0.0f, 0.0f};
    if (length > 0.0) {
      direction[0] = static_cast<float>(dx / length);
      direction[1] = static_cast<float>(dy / length);
      direction[2] = static_cast<float>(dz / length);
    }
    glLightfv(glLight, GL_SPOT_DIRECTION, direction);
  } else {
    // w = 0: a directional light shining from the light's direction.
    const GLfloat p[] = {position.x, position.y, position.z, 0.0f};
    glLightfv(glLight, GL_POSITION, p);
    // Light state persists in OpenGL, so values from a spot that used this slot earlier must be
    // overwritten; a cutoff of 180 means no cone.
    glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
    glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
    const GLfloat down[] = {0.0f, 0.0f, -1.0f};
    glLightfv(glLight, GL_SPOT_DIRECTION, down);
  }
}
