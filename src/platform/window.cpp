// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <new>

#include "platform/platform_local.h"

namespace platform {
namespace {

// The window currently full screen (a switched mode or the desktop's), if any.
Window* g_fullscreenWindow = nullptr;

Uint32 windowFlags(const Window* window) {
  // A popup window: no frame, no caption, like the classic WS_POPUP style.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS;
  flags |= window->shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (window->topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return flags;
}

}  // namespace

bool createSdlWindow(Window* window) {
  applyGlAttributes(window->createdWith);
  window->sdl = SDL_CreateWindow(window->title, window->x, window->y, window->width, window->height,
                                 windowFlags(window));
  return window->sdl != nullptr;
}

Window* createWindow(const char* title, int x, int y, int width, int height, bool topMost) {
  // Platform records sit below the allocation tracker; there is only ever
  // one window, so a plain allocation is the honest choice here.
  Window* window = new (std::nothrow) Window;
  if (window == nullptr) return nullptr;
  std::snprintf(window->title, sizeof window->title, "%s", title);
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  window->topMost = topMost;
  window->offscreen = isHeadless();
  if (!createSdlWindow(window)) {
    delete window;
    return nullptr;
  }
  setMessageWindow(window);
  return window;
}

void showWindow(Window* window) {
  window->shown = true;
  SDL_ShowWindow(window->sdl);
}

// Raising asks a window manager for the focus; without one (a bare X
// session, a kiosk) nobody hands it over, so the window takes the keyboard
// itself. Drivers that cannot (offscreen) just say so, which is harmless.
void focusWindow(Window* window) {
  SDL_RaiseWindow(window->sdl);
  SDL_SetWindowInputFocus(window->sdl);
}

void setWindowPos(Window* window, int x, int y, int width, int height, bool topMost) {
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  window->topMost = topMost;
  window->shown = true;
  SDL_SetWindowAlwaysOnTop(window->sdl, topMost ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(window->sdl, width, height);
  SDL_SetWindowPosition(window->sdl, x, y);
  SDL_ShowWindow(window->sdl);
}

Point windowPos(const Window* window) { return Point{window->x, window->y}; }

void destroyWindow(Window* window) {
  if (window == nullptr) return;
  forgetFullscreen(window);
  if (messageWindow() == window) setMessageWindow(nullptr);
  SDL_DestroyWindow(window->sdl);
  delete window;
}

bool enterFullscreenMode(Window* window, int width, int height, int bitsPerPixel) {
  const int display = 0;
  const int count = SDL_GetNumDisplayModes(display);
  SDL_DisplayMode chosen{};
  bool found = false;
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
    // Prefer the requested depth; any depth of the right size will do.
    if (!found || static_cast<int>(SDL_BITSPERPIXEL(mode.format)) == bitsPerPixel) {
      const bool exact = static_cast<int>(SDL_BITSPERPIXEL(mode.format)) == bitsPerPixel;
      if (!found || exact) chosen = mode;
      found = true;
      if (exact) break;
    }
  }
  if (!found) return false;
  if (SDL_SetWindowDisplayMode(window->sdl, &chosen) != 0) return false;
  if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) return false;
  g_fullscreenWindow = window;
  return true;
}

bool enterDesktopFullscreen(Window* window) {
  if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  g_fullscreenWindow = window;
  return true;
}

int displayModeSizes(int* widths, int* heights, int max) {
  int stored = 0;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count && stored < max; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
    // SDL lists the modes largest first, the depths and rates of one size
    // next to each other.
    if (stored > 0 && widths[stored - 1] == mode.w && heights[stored - 1] == mode.h) continue;
    widths[stored] = mode.w;
    heights[stored] = mode.h;
    ++stored;
  }
  return stored;
}

void restoreDesktopMode() {
  if (g_fullscreenWindow == nullptr) return;
  SDL_SetWindowFullscreen(g_fullscreenWindow->sdl, 0);
  g_fullscreenWindow = nullptr;
}

void forgetFullscreen(Window* window) {
  if (g_fullscreenWindow == window) restoreDesktopMode();
}

}  // namespace platform
