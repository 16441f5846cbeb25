// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/gl_entry.h"

#include "gfx/gl_extensions.h"
#include "gfx/material.h"
#include "scene/mesh_object.h"

// Draws one object with its world matrix multiplied onto the current modelview, so the camera's
// view must already be loaded there. The push and pop keep that view intact for the next object.
void GlObject::draw(int applyMaterial, float time, bool backwards) {
  if (flags & OBJ_HIDDEN) return;
  if (applyMaterial == 1) material->apply(time);
  Matrix4 world;
  toMatrix4(worldMatrix, &world);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (isCustom) {
    glMultMatrixf(world.m);
    if (drawCallback != nullptr) drawCallback(this);
    // The callback may leave another matrix mode selected, and the pop must reach the stack pushed
    // above.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glMultMatrixf(world.m);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  // Normals are stored as four floats but read as three, so the stride is 4 * 4 = 16 bytes.
  glNormalPointer(GL_FLOAT, 16, normals);
  glVertexPointer(4, GL_FLOAT, 0, vertices);
  if (glext::glLockArraysEXT != nullptr) glext::glLockArraysEXT(0, vertexCount);
  glDrawElements(GL_TRIANGLES, faceCount * 3, GL_UNSIGNED_INT, backwards ? backwardIndices : indices);
  if (glext::glUnlockArraysEXT != nullptr) glext::glUnlockArraysEXT();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPopMatrix();
}
