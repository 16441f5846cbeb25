// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/gldriver.h"

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "gfx/register_combiners.h"
#include "glcompat/es3_context.h"
#include "platform/platform.h"

// Brings the window's OpenGL context up and takes it down again. The constructor is one fixed
// sequence: window and display mode, pixel format, context, choice of GL, extension queries,
// requirement checks, combiner backend, default state. Later steps read what earlier ones left in
// the members, so the order matters. shutdown() releases the GL objects while the context is still
// current and touches the display mode last. The free functions at the end own the single g_driver
// instance.
GlDriver* g_driver = nullptr;

namespace {

void logPixelFormat(const platform::PixelFormatDescription& d) {
  writeLog("\n -------------------------------------------------------- \n");
  writeLog("\n\n[pixelformatdesctiptor printout] \n");
  writeLog(
      "nVersion     = %i \ndwFlags      = %X \niPixelType   = %X \ncColorBits   = %i \ncRedBits     = %i "
      "\ncGreenBits   = %i \ncBlueBits    = %i \ncAlphaBits   = %i \ncAccumBits   = %i \ncDepthBits   = %i "
      "\ncStencilBits = %i \ncAuxBuffers  = %i \niLayerType   = %X ",
      d.version, d.flags, static_cast<unsigned>(d.pixelType), d.colorBits, d.redBits, d.greenBits, d.blueBits,
      d.alphaBits, d.accumBits, d.depthBits, d.stencilBits, d.auxBuffers, static_cast<unsigned>(d.layerType));
  writeLog("\n[pixelformatdesctiptor end] \n\n");
  writeLog("\n -------------------------------------------------------- \n");
}

// glGetString may return null; the empty string keeps a null pointer away from the %s conversions
// in the log.
const char* glText(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}

}  // namespace

GlDriver::GlDriver(platform::Window* targetWindow, int pixelFormatFlags, int viewWidth, int viewHeight,
                   int bitsPerPixel, int forceMode) {
  if (targetWindow == nullptr) FATAL("WinHandle == NULL !");
  window = targetWindow;
  // The viewport and frame sizes start equal; sideWidening() later takes a difference between them
  // to mean that a texture layer is being drawn.
  width = frameWidth = viewWidth;
  height = frameHeight = viewHeight;
  colorBits = bitsPerPixel;
  forceVideoMode = forceMode;
  if (forceVideoMode == 1) switchDisplayMode();
  if (forceVideoMode == 2 && !platform::enterDesktopFullscreen(window)) FATAL("ChangeDisplaySettings failed !");
  platform::setWindowPos(window, 0, 0, width, height, true);
  setUpPixelFormat(pixelFormatFlags);

  glContext = platform::createGlContext(window);
  if (glContext == nullptr) failRestoringMode("NULL OpenGL Context !", __LINE__);
  platform::makeCurrent(window, glContext);
  // Must precede the first GL call below, because on OpenGL ES 3 this is what puts the
  // shader-based implementation behind those calls.
  useChosenGl();

  glViewport(0, 0, width, height);
  // GL_MODELVIEW comes last so that it stays the selected matrix mode.
  for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

  hasEnvCombine = extensionListed(extensionString(), "GL_EXT_texture_env_combine") ? 1 : 0;
  logImplementation();
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  glext::loadCoreEntryPoints();

  // A request for S3TC survives only if both extensions are listed; otherwise the global setting
  // itself is turned off.
  if (g_settings.useS3TC == 1) {
    if (extensionListed(extensionString(), "GL_S3_s3tc") &&
        extensionListed(extensionString(), "GL_ARB_texture_compression"))
      writeLog("\n HW: S3TC extension is OK !");
    else
      g_settings.useS3TC = 0;
  }
  checkRequirements();
  loadRegisterCombiners();
  setHints();
  // Saves the state as setHints() left it, before the program's defaults are applied; the
  // glPopAttrib in shutdown() is the matching half.
  glPushAttrib(0xFFFFF);  // every attribute group
  setDefaultState();
}

// On OpenGL ES 3 the fixed-function calls from here on are the entry-point
// table's implementation over shaders; the desktop GL is the driver's own.
void GlDriver::useChosenGl() {
  if (!g_run.glEs3) {
    writeLog("\n GL: desktop OpenGL \n");
    return;
  }
  std::string why;
  if (!glcompat::useEs3(platform::glProcAddress, &why))
    failRestoringMode(("no OpenGL ES 3.0 context: " + why).c_str(), __LINE__);
  writeLog("\n GL: OpenGL ES 3.0, the fixed-function GL drawn with generated shaders \n");
}

// Restores the desktop itself because g_driver is still null while the constructor runs, so
// destroyGlDriver() as exit hook would do nothing. The caller passes its own line number for the
// report.
void GlDriver::failRestoringMode(const char* message, int line) {
  if (forceVideoMode != 0) platform::restoreDesktopMode();
  fatalError(line, __FILE__, message);
}

void GlDriver::switchDisplayMode() {
  if (!platform::enterFullscreenMode(window, width, height, colorBits)) {
    platform::restoreDesktopMode();
    char message[512];
    modeSwitchFailure(message, sizeof message, width, height);
    FATAL(message);
  }
}

void modeSwitchFailure(char* out, int size, int width, int height) {
  constexpr int kMaxListed = 8;
  int widths[kMaxListed], heights[kMaxListed];
  const int count = platform::displayModeSizes(widths, heights, kMaxListed);
  // This text remains only when the display reports no sizes; the first listed size overwrites it
  // from the start.
  char offered[160] = " and names no mode it can";
  int used = 0;
  // Stopping at 136 characters leaves at least 25 bytes for a further entry, and a separator with
  // two ten-digit numbers needs 24 including the terminator. So snprintf never truncates here, and
  // `used` stays the true length.
  for (int i = 0; i < count && used < static_cast<int>(sizeof offered) - 24; ++i)
    used += std::snprintf(offered + used, sizeof offered - used, "%s%ix%i", i == 0 ? "; it offers " : ", ",
                          widths[i], heights[i]);
  std::snprintf(out, static_cast<size_t>(size),
                "ChangeDisplaySettings failed !\nThe display cannot switch to %ix%i%s. "
                "--windowed plays in a window, --mode desktop full screen at the desktop's own size.",
                width, height, offered);
}

// Colour depth is 32 bits whatever the display mode's colorBits is. Flags 0x28 ask for double
// buffering with 24 depth bits, 0x08 for double buffering with 16.
platform::PixelFormatRequest pixelFormatRequest(int pixelFormatFlags) {
  platform::PixelFormatRequest request;
  request.doubleBuffer = (pixelFormatFlags & kPixelFormatDoubleBuffer) != 0;
  request.colorBits = 32;
  request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
  request.depthBits = (pixelFormatFlags & kPixelFormatDepth24) != 0 ? 24 : 16;
  request.stencilBits = 8;
  request.es3 = g_run.glEs3;
  return request;
}

void GlDriver::setUpPixelFormat(int pixelFormatFlags) {
  if (!platform::choosePixelFormat(window, pixelFormatRequest(pixelFormatFlags))) failRestoringMode("No valid PixelFormat found !", __LINE__);
  // The format actually set is read back, since it may differ from the request; it must be able to
  // draw to a window and support OpenGL.
  platform::PixelFormatDescription described;
  if (!platform::describePixelFormat(window, &described))
    failRestoringMode("DescribePixelFormat failed !", __LINE__);
  if ((described.flags & platform::kPfdDrawToWindow) == 0)
    failRestoringMode("NOT ppfd->dwFlags & PFD_DRAW_TO_WINDOW !", __LINE__);
  if ((described.flags & platform::kPfdSupportOpenGL) == 0)
    failRestoringMode("NOT ppfd->dwFlags & PFD_SUPPORT_OPENGL !", __LINE__);
  logPixelFormat(described);
}

void GlDriver::logImplementation() {
  writeLog("\n\n GL_RENDERER: %s \n GL_VENDOR: %s \n GL_VERSION: %s \n", glText(GL_RENDERER), glText(GL_VENDOR),
           glText(GL_VERSION));
  // Works on a copy, because the shared string must keep its blanks: extensionListed() splits
  // words on them in later tests.
  char* list = trackedStrdup(extensionString(), __LINE__, __FILE__);
  if (list == nullptr) FATAL("Null pointer !");
  for (char* c = list; *c != '\0'; ++c)
    if (*c == ' ') *c = '\n';
  writeLog("\n HARDWARE EXTENSIONS : \n\n%s \n\n\n ", list);
  TRACKED_FREE(list);
}

// Relies on hasEnvCombine and on loadCoreEntryPoints() having run, since a missing function shows
// up as a null pointer.
void GlDriver::checkRequirements() {
  if (glext::glSecondaryColor3fEXT == nullptr) failRestoringMode("I need EXT_secondary_color support !", __LINE__);
  if (glext::glMultiTexCoord2fARB == nullptr) failRestoringMode("I need Multitexture support !", __LINE__);
  if (hasEnvCombine == 0) failRestoringMode("I need GL_EXT_texture_env_combine support !", __LINE__);
}

// Native combiners when the driver lists them; otherwise the emulation on
// ARB fragment programs, which nearly every driver has. Either way the
// shadow passes may use combiners; only the log names which kind runs.
void GlDriver::loadRegisterCombiners() {
  if (extensionListed(extensionString(), "GL_NV_register_combiners")) {
    // A driver that lists the extension but lacks one of its functions is a fatal error, not a
    // reason to fall back to the emulation. The number in the message is the position of the first
    // missing function.
    const int missing = glext::loadRegisterCombinerEntryPoints();
    if (missing != 0) {
      char message[64];
      std::snprintf(message, sizeof message, "GL_NV_register_combiners == NULL !(%i)", missing);
      failRestoringMode(message, __LINE__);
    }
    useCombinerBackend(CombinerBackend::kNative);
  } else if (glext::loadFragmentProgramEntryPoints()) {
    useCombinerBackend(CombinerBackend::kFragmentProgram);
  } else {
    useCombinerBackend(CombinerBackend::kNone);
  }
  hasRegisterCombiners = combinerBackend() != CombinerBackend::kNone ? 1 : 0;
}

void GlDriver::setHints() {
  glHint(GL_FOG_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_DITHER);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
}

// With an offscreen target the window is not touched and the result is true.
bool GlDriver::swapBuffers() { return offscreenFramebuffer != 0 || platform::swapWindowBuffers(window); }

float GlDriver::sideWidening() const {
  // Also keeps a zero height out of the division below.
  if (width != frameWidth || height != frameHeight || width <= 0 || height <= 0) return 1.0f;
  // For example, 1600x1000 gives 1.6 / 1.333 = 1.2, while 1280x1024 gives about 0.94, which is
  // raised to 1 so that the view is never narrowed.
  const float widening = (static_cast<float>(width) / static_cast<float>(height)) / (4.0f / 3.0f);
  return widening > 1.0f ? widening : 1.0f;
}

void GlDriver::readFromDrawnBuffer() { glReadBuffer(offscreenFramebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK); }

// Runs once; a second call returns at the flag. Everything that calls GL comes before the context
// is detached, and the context is detached before it is deleted. The compiled-program count is
// logged before useDesktop() leaves the ES 3 implementation.
void GlDriver::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  glPopAttrib();
  glFinish();
  glFlush();
  releaseCombinerPrograms();
  if (glcompat::onEs3()) writeLog("\n GL: %i fixed-function programs compiled in this run \n", glcompat::programsCompiled());
  glcompat::useDesktop();
  platform::makeCurrent(window, nullptr);
  platform::deleteGlContext(glContext);
  glContext = nullptr;
  glext::clearEntryPoints();
  releaseExtensionString();
  if (forceVideoMode != 0) platform::restoreDesktopMode();
}

GlDriver* createGlDriver(platform::Window* window, int pixelFormatFlags, int width, int height, int colorBits,
                         int forceVideoMode) {
  // g_driver is assigned only after the constructor returns, so code called during construction
  // cannot reach the driver through it.
  g_driver = TRACKED_NEW(GlDriver, window, pixelFormatFlags, width, height, colorBits, forceVideoMode);
  return g_driver;
}

void destroyGlDriver() {
  if (g_driver == nullptr) return;
  GlDriver* driver = g_driver;
  // Cleared before shutdown() so that a nested call, such as the exit hook after a fatal error in
  // there, finds null and returns instead of deleting the driver twice.
  g_driver = nullptr;
  driver->shutdown();
  trackedDelete(driver);
}
