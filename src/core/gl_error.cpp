// SPDX-License-Identifier: GPL-2.0-or-later

#include "core/gl_error.h"
#include "core/log.h"
#include <GL/gl.h>


namespace {

// Turns a pending OpenGL error into a log entry: glError fetches the code and glErrorName supplies
// its text, with a fallback for unlisted codes.
const char* glErrorName(GLenum code) {
  switch (code) {
    case 0x500: return "GL_INVALID_ENUM";
    case 0x501: return "GL_INVALID_VALUE";
    case 0x502: return "GL_INVALID_OPERATION";
    case 0x503: return "GL_STACK_OVERFLOW";
    case 0x504: return "GL_STACK_UNDERFLOW";
    case 0x505: return "GL_OUT_OF_MEMORY";
    default: return "Undefined!";
  }
}

}  // namespace

int glError(int line, const char* file) {
  const GLenum code = glGetError();
  // glGetError clears the flag it returns, so another pending error waits for the next call.
  if (code == GL_NO_ERROR) return 0;
  writeLog("\n glError: -- %i %s -->  %i -->", line, file, static_cast<int>(code));
  writeLog("%s", glErrorName(code));
  return 1;
}
