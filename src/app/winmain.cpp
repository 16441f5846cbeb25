// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/winmain.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/export_run.h"
#include "app/main_loop.h"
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
  if (++g_framesRendered % g_run.memoryLogEvery == 0)
    writeLog("\n PROGRAM: -- Memory at frame %i: resident %li kB, tracked %i bytes ", g_framesRendered,
             platform::residentKilobytes(), memoryWasted());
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

bool openMainWindow() {
  platform::Rect desktop = platform::desktopRect();
  int width = desktop.right - desktop.left;
  int height = desktop.bottom - desktop.top;
  if (width <= 0 || height <= 0) {
    width = g_settings.videoWidth;
    height = g_settings.videoHeight;
  }
  mainWindow = platform::createWindow(kWindowTitle, 0, 0, width, height, g_settings.forceVideoMode == 1);
  if (mainWindow == nullptr) return false;
  platform::showWindow(mainWindow);
  platform::focusWindow(mainWindow);
  return true;
}

void startGraphics() {
  const int flags = kPixelFormatDoubleBuffer | (g_settings.depthBits == 24 ? kPixelFormatDepth24 : 0);
  if (createGlDriver(mainWindow, flags, g_settings.videoWidth, g_settings.videoHeight, g_settings.colorBits,
                     g_settings.forceVideoMode) == nullptr)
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
  CommandLine options = cl;
  // The export's name is the viewer's, relative to where they started the
  // program, not to the show's folder.
  if (!options.exporting.target.empty() && options.exporting.target[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) options.exporting.target = std::string(here) + "/" + options.exporting.target;
  }
  if (!cl.directory.empty()) {
    if (chdir(cl.directory.c_str()) != 0) {
      std::fprintf(stderr, "vexmont: cannot change to %s: %s\n", cl.directory.c_str(), std::strerror(errno));
      return 2;
    }
  } else if (cl.previewScene.empty() && !holdsShow(".")) {
    // Nothing has been opened or written yet: a run with nothing to play
    // leaves no trace in the folder it was started in.
    if (!enterSampleShow(!cl.run.headless)) return 1;
  }
  placeLog();
  g_run = cl.run;
  setMusicSilent(g_run.silent);
  // A fixed-step run moves the music with its frames, not the wall clock,
  // so that it repeats exactly (and is not heard).
  setMusicClocked(g_run.fixedStep);
  if (!platform::initVideo(g_run.headless)) {
    std::fprintf(stderr, "vexmont: no video driver could be started\n");
    return 1;
  }
  platform::registerWindowProcedure(windowProcedure);
  platform::showCursor(true);
  if (!chooseSettings(cl)) {
    platform::shutdownVideo();
    return 0;
  }
  // From the window on, a live run stopped from outside shuts down as after
  // Escape; an export and a check keep the signals' own ways (the export
  // cleans up itself).
  if (options.exporting.target.empty() && !g_run.check) platform::quitOnStopSignals();
  if (!openMainWindow()) {
    std::fprintf(stderr, "vexmont: the window could not be created\n");
    platform::shutdownVideo();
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
