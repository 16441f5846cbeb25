// SPDX-License-Identifier: GPL-2.0-or-later
// TorusKnot::draw: the arrays through the client-array path, locked for the
// compiled-vertex-array extension when the driver has it.
#include "glcompat/gl_entry.h"

#include "core/fatal_error.h"
#include "effects/torus_knot.h"
#include "gfx/gl_extensions.h"

void TorusKnot::draw() const {
  if (vertices == nullptr) FATAL("Generate first !");
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glNormalPointer(GL_FLOAT, 16, normals);
  glVertexPointer(4, GL_FLOAT, 0, vertices);
  if (glext::glLockArraysEXT != nullptr) glext::glLockArraysEXT(0, vertexCount);
  glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, indices);
  if (glext::glUnlockArraysEXT != nullptr) glext::glUnlockArraysEXT();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
