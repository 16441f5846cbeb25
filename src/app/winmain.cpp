// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/winmain.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/export_run.h"
#include "app/main_loop.h"
#include "app/memory_log.h"
#include "app/scene_preview.h"
#include "app/setup_dialog.h"
#include "app/show_folder.h"
#include "app/window_procedure.h"
#include "audio/music_player.h"
#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "gfx/offscreen_target.h"
#include "gfx/screenshot.h"
#include "platform/platform.h"
#include "show/demo.h"
#include "show/frame_stats.h"

namespace {

constexpr const char* kWindowTitle = "Vexmont Windows";

void logMemoryWasted() {
  writeLog("\n Memory wasted (excluded OpenGL textures memory and static tables) [%i] ", memoryWasted());
}

// --memory-log: the frame function of the run, wrapped so that every N-th
// frame logs what the process holds. Long runs read these lines to prove
// that nothing grows from frame to frame.
void (*g_frameFunction)() = nullptr;
int g_framesRendered = 0;

void frameWithMemoryLog() {
  g_frameFunction();
  logMemoryEvery(++g_framesRendered);
}

// Asks the viewer through the dialog; false when the run is cancelled.
bool chooseSettings(const CommandLine& cl) {
  g_settings = cl.settings;
  if (!cl.showDialog) return true;
  if (!runSetupDialog(&g_settings)) {
    std::fprintf(stderr, "vexmont: no display for the setup dialog; using its defaults\n");
    g_settings = cl.settings;
  }
  return g_settings.setupAccepted == 1;
}

// --mode desktop: the display's own size, 1024x768 when it does not say.
void useDesktopSize(Settings* s) {
  const platform::Rect desktop = platform::desktopRect();
  const int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  s->videoWidth = width >= 16 ? width : 1024;
  s->videoHeight = height >= 16 ? height : 768;
}

bool openMainWindow() {
  platform::Rect desktop = platform::desktopRect();
  int width = desktop.right - desktop.left;
  int height = desktop.bottom - desktop.top;
  if (width <= 0 || height <= 0) {
    width = g_settings.videoWidth;
    height = g_settings.videoHeight;
  }
  // A mode larger than the display (a window of any size may be asked for)
  // starts at its own size: drivers that draw into a fixed surface, such as
  // the offscreen one, keep the size the window was made with.
  if (width < g_settings.videoWidth) width = g_settings.videoWidth;
  if (height < g_settings.videoHeight) height = g_settings.videoHeight;
  mainWindow = platform::createWindow(kWindowTitle, 0, 0, width, height, g_settings.forceVideoMode == 1);
  if (mainWindow == nullptr) return false;
  platform::showWindow(mainWindow);
  platform::focusWindow(mainWindow);
  return true;
}

int pixelFormatFlags() {
  return kPixelFormatDoubleBuffer | (g_settings.depthBits == 24 ? kPixelFormatDepth24 : 0);
}

// --gl es3 on a system without OpenGL ES 3 ends here, before the driver
// would stop on it with a fatal error meant for broken installations.
bool es3Available() {
  std::string why;
  if (platform::es3ContextAvailable(mainWindow, pixelFormatRequest(pixelFormatFlags()), &why)) return true;
  std::fprintf(stderr, "vexmont: no OpenGL ES 3.0 context: %s\n", why.c_str());
  return false;
}

void startGraphics() {
  const int flags = pixelFormatFlags();
  // Full screen at the desktop's size covers the display as it is.
  const int fullScreen = g_settings.forceVideoMode != 1 ? 0 : g_settings.desktopSize == 1 ? 2 : 1;
  if (createGlDriver(mainWindow, flags, g_settings.videoWidth, g_settings.videoHeight, g_settings.colorBits,
                     fullScreen) == nullptr)
    FATAL("Null pointer !");
  registerExitHook(destroyGlDriver);
  g_driver->setDefaultState();
  while (platform::showCursor(false) >= 0) {
  }
}

// The window and the video subsystem, last of all.
void closeWindow() {
  platform::registerWindowProcedure(nullptr);
  platform::destroyWindow(mainWindow);
  mainWindow = nullptr;
  platform::shutdownVideo();
}

void shutDown(bool preview) {
  logMemoryWasted();
  if (preview)
    previewShutdown();
  else
    demoShutdown();
  destroyGlDriver();
  while (platform::showCursor(true) < 0) {
  }
  allocReport();
  closeWindow();
  writeLog("\n Program finished normaly !");
}

// --check: everything loaded without a fatal error; say what the show holds.
void printCheckSummary() {
  const DemoCounts c = demoCounts();
  std::printf("timeline.mx: %i layouts, %i layers, %i scenes, %i materials, %i textures\n", c.layouts, c.layers,
              c.scenes, c.materials, c.textures);
  std::fflush(stdout);
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
  // The clock counts from its first reading: the start-up time of --stats
  // runs from here.
  platform::clockMs();
  const CommandLine cl = parseCommandLine(argc, argv);
  switch (cl.action) {
    case CommandLine::Action::Help:
      std::fputs(usageText(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("vexmont %s\n", VEXMONT_VERSION);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "vexmont: %s\n", cl.error.c_str());
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  // A join needs no show, no window and no GL: the names are the
  // viewer's, relative to where the program was started.
  if (!cl.joining.target.empty()) return joinParts(cl.joining);
  bool glEs3 = cl.run.glEs3;
  const char* glFromEnvironment = std::getenv("VEXMONT_GL");
  if (!cl.glGiven && glFromEnvironment != nullptr && *glFromEnvironment != '\0' &&
      !parseGlChoice(glFromEnvironment, &glEs3)) {
    std::fprintf(stderr, "vexmont: bad value for VEXMONT_GL: '%s'\n", glFromEnvironment);
    return 2;
  }
  CommandLine options = cl;
  // The names of what a run writes (the export, the shots) are the user's,
  // relative to where they started the program, not to the show's folder.
  char here[4096];
  if (getcwd(here, sizeof here) != nullptr) {
    if (!options.exporting.target.empty() && options.exporting.target[0] != '/')
      options.exporting.target = std::string(here) + "/" + options.exporting.target;
    for (int i = 0; i < options.run.shotCount; ++i) {
      Shot& shot = options.run.shots[i];
      if (shot.file[0] == '/') continue;
      const std::string full = std::string(here) + "/" + shot.file;
      if (full.size() >= sizeof shot.path) {
        std::fprintf(stderr, "vexmont: --shot %s: the path %s is too long\n", shot.file, full.c_str());
        return 2;
      }
      std::snprintf(shot.path, sizeof shot.path, "%s", full.c_str());
    }
  }
  if (!cl.directory.empty()) {
    if (chdir(cl.directory.c_str()) != 0) {
      std::fprintf(stderr, "vexmont: cannot change to %s: %s\n", cl.directory.c_str(), std::strerror(errno));
      return 2;
    }
    // Said before anything is loaded: the loader picture's message would
    // otherwise be the first thing to go wrong.
    if (cl.previewScene.empty() && !holdsShow(".")) {
      const std::string text = notAShowText(cl.directory);
      std::fputs(text.c_str(), stderr);
      if (!cl.run.headless) platform::showMessageBoxOnDisplay(nullptr, text.c_str(), "vexmont");
      return 1;
    }
  } else if (cl.previewScene.empty() && !holdsShow(".")) {
    // Nothing has been opened or written yet: a run with nothing to play
    // leaves no trace in the folder it was started in.
    if (!enterSampleShow(!cl.run.headless)) return 1;
  }
  placeLog();
  g_run = options.run;
  g_run.glEs3 = glEs3;
  setMusicSilent(g_run.silent);
  // A fixed-step run moves the music with its frames, not the wall clock,
  // so that it repeats exactly (and is not heard).
  setMusicClocked(g_run.fixedStep);
  if (!platform::initVideo(g_run.headless)) {
    std::fprintf(stderr, "vexmont: no video driver could be started\n");
    return 1;
  }
  if (platform::isHeadless()) g_run.hidePointer = true;
  platform::registerWindowProcedure(windowProcedure);
  platform::showCursor(true);
  if (!chooseSettings(cl)) {
    platform::shutdownVideo();
    return 0;
  }
  if (g_settings.desktopSize == 1) useDesktopSize(&g_settings);
  // From the window on, a live run stopped from outside shuts down as after
  // Escape; an export and a check keep the signals' own ways (the export
  // cleans up itself).
  if (options.exporting.target.empty() && !g_run.check) platform::quitOnStopSignals();
  if (!openMainWindow()) {
    std::fprintf(stderr, "vexmont: the window could not be created\n");
    platform::shutdownVideo();
    return 1;
  }
  if (g_run.glEs3 && !es3Available()) {
    closeWindow();
    return 1;
  }
  startGraphics();
  const bool exporting = !options.exporting.target.empty();
  OffscreenTarget* exportPicture = nullptr;
  if (exporting) {
    exportPicture = startExportPicture(options.exporting);
    if (exportPicture == nullptr) {
      destroyGlDriver();
      closeWindow();
      return 2;
    }
  }
  const bool preview = !cl.previewScene.empty();
  if (preview)
    previewInit(cl.previewScene.c_str(), cl.previewCamera.c_str());
  else
    demoInit();
  logMemoryWasted();
  int status = 0;
  if (g_run.check && !preview) {
    demoCheckLayouts();
    printCheckSummary();
  } else if (exporting) {
    status = exportShow(options.exporting, exportPicture);
    if (g_run.stats) frameStatsReport(stdout);
    destroyOffscreenTarget(exportPicture);
  } else {
    void (*frame)() = preview ? previewFrame : demoFrame;
    if (g_run.memoryLogEvery > 0) {
      g_frameFunction = frame;
      frame = frameWithMemoryLog;
    }
    runMainLoop(frame, g_run.maxFrames);
    if (g_run.stats) frameStatsReport(stdout);
  }
  shutDown(preview);
  // A picture that was asked for and not written fails the run, after the
  // normal shutdown, so that scripts do not take a missing shot for a good one.
  const bool shotsWritten = allShotsWritten();
  return status != 0 ? status : shotsWritten ? 0 : 1;
}
