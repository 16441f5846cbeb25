// SPDX-License-Identifier: GPL-2.0-or-later
// A real GL context for tests: SDL's offscreen driver on Mesa's llvmpipe,
// made through the program's own window and driver code.
#pragma once

#include "core/settings.h"
#include "gfx/gldriver.h"

class GlTestContext {
 public:
  // Opens a window and a GlDriver of the given size with the current
  // g_settings (windowed, no mode switch).
  explicit GlTestContext(int width = 64, int height = 64);
  ~GlTestContext();
  GlDriver* driver() const { return g_driver; }
};
