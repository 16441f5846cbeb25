// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_local.h"

namespace platform {
namespace {

// Before the video subsystem is up, judge from the environment alone.
bool displayLikely() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

bool showMessageBoxOnDisplay(Window* owner, const char* text, const char* caption) {
  const bool canShow = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? !isHeadless() : displayLikely();
  return canShow &&
         SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, owner != nullptr ? owner->sdl : nullptr) == 0;
}

void showMessageBox(Window* owner, const char* text, const char* caption) {
  // Without a display there is nobody to click OK: standard error it is.
  if (showMessageBoxOnDisplay(owner, text, caption)) return;
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

}  // namespace platform
