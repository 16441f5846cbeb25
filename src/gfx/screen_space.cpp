// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/screen_space.h"

#include "glcompat/gl_entry.h"

void loadScreenSpaceMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glScalef(1.0f, -1.0f, 1.0f);  // y grows downwards
  glTranslatef(0.0f, -1.0f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
