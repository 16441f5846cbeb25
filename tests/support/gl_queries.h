// SPDX-License-Identifier: GPL-2.0-or-later
// Reading GL state back in tests.
#pragma once

#include <GL/gl.h>

inline GLint glInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

inline GLint glTexEnvInteger(GLenum name) {
  GLint value = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
  return value;
}
