// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/screen_space.h"

#include "glcompat/gl_entry.h"

// Loads the matrices for full-window drawing; a vertex's y becomes 1 - y, so 0 lands at the top.
void loadScreenSpaceMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glScalef(1.0f, -1.0f, 1.0f);  // y grows downwards
  glTranslatef(0.0f, -1.0f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

ViewportBox pictureBox(int width, int height) {
  // Compared in whole numbers: 4:3 viewports (1024x768, 800x600) come out
  // whole, not a pixel short.
  const long wide = 3L * width, tall = 4L * height;
  if (wide > tall) {
    const int w = static_cast<int>(tall / 3);
    return ViewportBox{(width - w) / 2, 0, w, height};
  }
  if (wide < tall) {
    const int h = static_cast<int>(wide / 4);
    return ViewportBox{0, (height - h) / 2, width, h};
  }
  return ViewportBox{0, 0, width, height};
}
