// SPDX-License-Identifier: GPL-2.0-or-later
// GlDriver: the OpenGL context of the main window and what ties the renderer
// to the display.
//
// Creation switches the display mode (full-screen runs), sizes the window,
// chooses and logs the pixel format, makes the context current, probes and
// logs the implementation, fetches the extension entry points and checks the
// required ones, and leaves the GL state machine in the program's default
// state with one attribute-stack entry pushed. Every failure on the way is
// fatal and restores the desktop mode first.
// Lifecycle: one driver, made by the startup code right after the window,
// reached through g_driver until shutdown() (normal exit or the exit hook).
// All GL calls run on the main thread with this driver's context current.
#pragma once

#include "gfx/viewport_box.h"

namespace platform {
struct Window;
struct GlContext;
}  // namespace platform

struct CachedTexture;
struct Picture;

// Bits of the pixel-format flags passed to creation.
constexpr int kPixelFormatDoubleBuffer = 0x08;
constexpr int kPixelFormatDepth24 = 0x20;

namespace platform {
struct PixelFormatRequest;
}

// The buffers asked for: RGBA 8/8/8/8 in every display mode, 24 depth bits
// with kPixelFormatDepth24 and 16 without, 8 stencil bits.
platform::PixelFormatRequest pixelFormatRequest(int pixelFormatFlags);

class GlDriver {
 public:
  GlDriver(platform::Window* window, int pixelFormatFlags, int width, int height, int colorBits,
           int forceVideoMode);

  void setDefaultState();
  void resetTextureUnits();
  // Clears depth (within the scissor box, when the scissor test is on) and
  // stencil together; see gl_state.cpp for why never depth alone.
  void clearDepth();
  // The GL texture of a picture file with a material's alpha rule and
  // settings, shared with earlier requests for the same file and settings;
  // 0 when the file cannot be read. lastTextureWidth/Height then hold the
  // picture's size.
  unsigned loadTexture(const char* name, int alphaCalc, int mipMap, int repeat, float alpha);
  // Drops one reference; the last one deletes the texture.
  void releaseTexture(unsigned texture);
  // True when the texture holds a picture's own alpha channel (a PNG with
  // alpha), which the material's alpha rule did not make.
  bool keepsPictureAlpha(unsigned texture) const;
  // Shows the frame drawn; a frame drawn offscreen stays where it is.
  bool swapBuffers();
  // Makes the frame just drawn the source of pixel reads and texture
  // copies: the back buffer, or the offscreen target's picture.
  void readFromDrawnBuffer();
  void shutdown();
  // The box of the viewport every draw is kept to, by the scissor test, or
  // none (null). For a frame no one sees of which a few pixels still
  // decide what later frames show (a lens flare's depth test): the frame
  // is drawn as always, at the cost of those pixels. Applied at once and
  // by every setDefaultState; whoever sets a scissor box of its own keeps
  // it inside this one and puts this one back.
  void setFrameClip(const ViewportBox* box);
  const ViewportBox* frameClip() const { return hasFrameClip_ ? &frameClip_ : nullptr; }

  // 1: the display mode was switched; 2: full screen at the desktop's own
  // mode. Either is undone on the way out.
  int forceVideoMode = 0;
  CachedTexture* textureCache = nullptr;  // head of the shared texture list
  platform::GlContext* glContext = nullptr;
  platform::Window* window = nullptr;
  int lastTextureWidth = -1, lastTextureHeight = -1;  // of the last texture load
  int hasEnvCombine = 0;
  int hasRegisterCombiners = 0;  // 1: combiners can be used, native or emulated (combinerBackend says which)
  int maxLights = 0;
  int width = 0, height = 0;  // viewport in pixels; a texture layer swaps in its target's size
  int colorBits = 0;          // of the display mode: 16 or 32
  // How much wider than the 4:3 shape the pictures are made for the frame
  // being drawn is: 1 for the dialog's modes (and for a texture layer,
  // whose viewport is not the frame), 4/3 at 16:9. Cameras widen their
  // view by it, so a wide frame shows more to the sides instead of
  // stretching the picture.
  float sideWidening() const;
  int frameWidth = 0, frameHeight = 0;  // the whole frame's size, whatever a texture layer swaps in
  unsigned offscreenFramebuffer = 0;  // non-zero: frames are drawn into this framebuffer object, not the window

 private:
  void failRestoringMode(const char* message, int line);
  void switchDisplayMode();
  void useChosenGl();
  void setUpPixelFormat(int pixelFormatFlags);
  void logImplementation();
  void checkRequirements();
  void loadRegisterCombiners();
  void setHints();
  unsigned findCachedTexture(const char* name, int alphaCalc, int mipMap, int repeat, float alpha);
  CachedTexture* cacheTexture(unsigned texture, const char* name, int alphaCalc, int mipMap, int repeat, float alpha);
  void uploadPng(const char* name, Picture* picture, bool hasAlpha, int alphaCalc, float alpha, int mipMap,
                 int maxSize);
  void applyFrameClip() const;
  bool shutDown_ = false;
  bool hasFrameClip_ = false;
  ViewportBox frameClip_{};
};

extern GlDriver* g_driver;

// Programs the selected unit's combiner as "the texture replaces the colour"
// and leaves the environment in GL_MODULATE, so that a later switch to
// GL_COMBINE starts from a known program.
void programReplaceCombiner();

// The fatal message of a full-screen mode the display cannot switch to:
// the classic line, then the sizes the display offers and the options that
// play anyway.
void modeSwitchFailure(char* out, int size, int width, int height);

// Makes the driver in tracked storage and stores it in g_driver.
GlDriver* createGlDriver(platform::Window* window, int pixelFormatFlags, int width, int height, int colorBits,
                         int forceVideoMode);
// Shuts the driver down, frees it and clears g_driver; nothing when null.
// Also the exit hook that restores the desktop on a fatal error.
void destroyGlDriver();
