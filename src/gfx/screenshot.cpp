// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/screenshot.h"

#include "glcompat/gl_entry.h"

#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "gfx/png_write.h"
#include "platform/platform.h"

// Reads finished frames back from the driver and writes them as PNG files. The shots live in
// g_run: takeDueShots, run once per frame, marks each due one taken and, if the write fails,
// failed; allShotsWritten turns those marks into the verdict at the end of the run.
bool writeBackBufferPng(const char* path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // GL's default alignment of 4 would pad a 5-pixel row from 15 to 16 bytes and overrun the
  // buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  g_driver->readFromDrawnBuffer();
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return writePngFile(path, PngRows{rgb.data(), width, height, 3, true}, -1, false);
}

void takeDueShots(float frameTime) {
  for (int i = 0; i < g_run.shotCount; ++i) {
    Shot& shot = g_run.shots[i];
    if (shot.taken || frameTime < shot.frame) continue;
    // Marked before the write, so a failed shot is not tried again on the next frame.
    shot.taken = true;
    if (!writeBackBufferPng(shot.path[0] != '\0' ? shot.path : shot.file, g_driver->width, g_driver->height)) {
      shot.failed = true;
      writeLog("\n PROGRAM: -- cannot write the picture %s ", shot.file);
      std::fprintf(stderr, "vexmont: cannot write the picture %s\n", shot.file);
    }
  }
}

bool allShotsWritten() {
  bool all = true;
  for (int i = 0; i < g_run.shotCount; ++i) {
    const Shot& shot = g_run.shots[i];
    if (shot.failed) all = false;
    if (shot.taken) continue;
    all = false;
    std::fprintf(stderr, "vexmont: no picture for %s: the run ended before frame %g\n", shot.file,
                 static_cast<double>(shot.frame));
  }
  return all;
}
