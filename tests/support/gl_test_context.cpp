// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/gl_test_context.h"

#include <stdexcept>

#include "platform/platform.h"

// Starts offscreen video, then opens the window, then creates the GL driver on it; the destructor
// undoes these in reverse, because each step rests on the one before.
GlTestContext::GlTestContext(int width, int height) {
  if (!platform::initVideo(true)) throw std::runtime_error("no offscreen video driver");
  g_settings.videoWidth = width;
  g_settings.videoHeight = height;
  g_settings.forceVideoMode = 0;
  mainWindow = platform::createWindow("Vexmont Windows", 0, 0, width, height, false);
  if (mainWindow == nullptr) throw std::runtime_error("no window");
  platform::showWindow(mainWindow);
  // Only a depthBits of exactly 24 asks for the 24-bit depth format; other values add no depth
  // flag.
  const int flags = kPixelFormatDoubleBuffer | (g_settings.depthBits == 24 ? kPixelFormatDepth24 : 0);
  createGlDriver(mainWindow, flags, width, height, g_settings.colorBits, 0);
}

GlTestContext::~GlTestContext() {
  destroyGlDriver();
  platform::destroyWindow(mainWindow);
  mainWindow = nullptr;
  platform::shutdownVideo();
}
