/*
 * Each turn advances the one clock these functions share, clears the window to black, takes the
 * shots due and swaps; demoInit must start that clock before the first demoFrame.
 */
#include "script/demo.h"

#include <GL/gl.h>

#include "app/misc.h"
#include "app/settings.h"
#include "gfx/gldriver.h"
#include "gfx/screenshot.h"
#include "script/frame_clock.h"

namespace {

FrameClock g_clock;


}  // namespace

void demoInit() { startFrameClock(&g_clock, g_run.fixedStep); }

void demoFrame() {
  const float frameTime = advanceFrameClock(&g_clock);
  glViewport(0, 0, g_driver->width, g_driver->height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  takeDueShots(frameTime);
  g_driver->swapBuffers();
}

void demoShutdown() {}

float demoFrameTime() { return g_clock.frame; }
