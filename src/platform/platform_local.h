// SPDX-License-Identifier: GPL-2.0-or-later
// Internals shared by the platform layer's SDL files; nothing outside
// src/platform includes this.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

namespace platform {

struct Window {
  SDL_Window* sdl = nullptr;
  char title[64] = {};
  int x = 0, y = 0, width = 0, height = 0;
  bool topMost = false;
  bool shown = false;
  bool offscreen = false;  // on a driver with no screen: swaps wait for the GL
  PixelFormatRequest createdWith;  // GL attributes the SDL window was made with
};

// Sets SDL's GL attributes for the next window creation.
void applyGlAttributes(const PixelFormatRequest& request);
// Makes the SDL window for `window` from its stored geometry and flags.
bool createSdlWindow(Window* window);
// The window messages are translated for (the one top-level window).
Window* messageWindow();
void setMessageWindow(Window* window);
// Forgets the full-screen state of a window that goes away.
void forgetFullscreen(Window* window);
// True once for each stop signal quitOnStopSignals noted.
bool takeStopSignal();

}  // namespace platform
