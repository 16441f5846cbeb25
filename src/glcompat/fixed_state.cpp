// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/fixed_state.h"

namespace glcompat {

FixedState::FixedState() {
  projection.capacity = kProjectionDepth;
  for (TextureUnitState& unit : units) {
    unit.matrix.capacity = kTextureMatrixDepth;
    // Eye and object planes start as s = x, t = y.
    unit.gen[0].objectPlane[0] = unit.gen[0].eyePlane[0] = 1.0f;
    unit.gen[1].objectPlane[1] = unit.gen[1].eyePlane[1] = 1.0f;
  }
  for (int i = 0; i < 4; ++i) lights[0].diffuse[i] = lights[0].specular[i] = 1.0f;
}

MatrixStack& FixedState::currentStack() {
  if (matrixMode == GL_PROJECTION) return projection;
  if (matrixMode == GL_TEXTURE) return units[activeTexture].matrix;
  return modelview;
}

}  // namespace glcompat
