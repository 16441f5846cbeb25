// SPDX-License-Identifier: GPL-2.0-or-later
// MetaballField::draw: the surface through client arrays, with one or two
// texture-coordinate sets.
#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include "core/fatal_error.h"
#include "effects/metaballs.h"
#include "gfx/gl_extensions.h"

namespace {

void enableTexCoords(GLenum unit, const float* texCoords) {
  glext::glClientActiveTextureARB(unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
}

void disableTexCoords(GLenum unit) {
  glext::glClientActiveTextureARB(unit);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

// The blob is seen from inside as well when the camera passes through it,
// so culling is off. The surface is rebuilt only on the first draw after
// evaluate, so a second pass in the same frame (shadows) costs only the
// draw.
void MetaballField::draw(int envMapped) {
  glDisable(GL_CULL_FACE);
  glNormal3f(1.0f, 0.0f, 0.0f);
  if (dirty == 1) {
    rebuildSurface();
    dirty = 0;
  }
  if (triangleCount >= kMetaMaxVertices) FATAL("Internal error !");
  if (triangleCount == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 16, normals);
  glVertexPointer(4, GL_FLOAT, 0, vertices);
  if (envMapped == 1) {
    enableTexCoords(GL_TEXTURE0_ARB, texCoords0);
    enableTexCoords(GL_TEXTURE1_ARB, texCoords1);
  } else {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords0);
  }
  if (glext::glLockArraysEXT != nullptr) glext::glLockArraysEXT(0, vertexCount);
  glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, indices);
  if (glext::glUnlockArraysEXT != nullptr) glext::glUnlockArraysEXT();
  if (envMapped == 1) {
    disableTexCoords(GL_TEXTURE1_ARB);
    disableTexCoords(GL_TEXTURE0_ARB);
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}
