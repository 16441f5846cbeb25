// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>

#include "platform/platform_local.h"

namespace platform {
namespace {
// Set only once SDL's init succeeds, so a failed start can be tried again.
bool g_videoUp = false;
}

// Hints go in before the init, which picks the driver. Once video is up, a further call ignores
// `headless`.
bool initVideo(bool headless) {
  if (g_videoUp) return true;
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Our own fatal path restores the display; SDL must not catch signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_videoUp = true;
  return true;
}

void shutdownVideo() {
  if (!g_videoUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoUp = false;
}

// Also true while video is down, since there is no driver to ask.
bool isHeadless() {
  const char* driver = g_videoUp ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

Rect desktopRect() {
  SDL_Rect bounds{0, 0, 0, 0};
  if (!g_videoUp || SDL_GetDisplayBounds(0, &bounds) != 0) return Rect{0, 0, 0, 0};
  // Size becomes far edges: 1280x1024 at (1920, 0) gives {1920, 0, 3200, 1024}.
  return Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

}  // namespace platform
