// SPDX-License-Identifier: GPL-2.0-or-later
// Process-wide values: the run's settings (fixed by the setup dialog or the
// command line before the window opens), the input state the window
// procedure keeps for the overlay, and the few flags every layer may read.
#pragma once

namespace platform {
struct Window;
}

struct Settings {
  int videoWidth = 1024, videoHeight = 768;  // pixels
  int colorBits = 32;                        // 16 or 32
  int depthBits = 24;                        // 16 or 24
  int shadowMapSize = 512;                   // 64, 128, 256 or 512 texels
  int shadowMaps16Bit = 0;
  int useS3TC = 0;  // cleared by driver creation when the hardware lacks it
  int backfaceCull = 0;
  int forceVideoMode = 1;  // 1: full screen with a mode switch; 0: a window
  // 1: videoWidth x videoHeight are the desktop's, found once the display is
  // known; full screen then needs no mode switch.
  int desktopSize = 0;
  int renormalizeNormals = 1;
  float brightness = 1.0f;  // 0..1, the emission colour of the default state
  int setupAccepted = 1;    // 0: the dialog was cancelled
};

// Click codes the window procedure stores for a lone left or right button.
constexpr int kClickLeft = 0x666;
constexpr int kClickRight = 0x777;

struct InputState {
  int mouseX = 0, mouseY = 0;  // client pixels
  int mouseButtons = 0;        // key-state flags of the last mouse message, or a click code
  int lastKey = 0;             // virtual-key code of the last key pressed; 0 after a release
  // Presses since the overlay's last frame, kept after their release: a
  // click or a key tap whose press and release both arrive between two
  // frames still counts once in the next frame. The overlay clears them.
  int pressedClick = 0;  // kClickLeft or kClickRight of a lone button's press
  int pressedKey = 0;    // virtual-key code of the last key pressed
};

// Options for authors, tests and automation, from the command line.
constexpr int kMaxShots = 16;
struct Shot {
  float frame;         // first rendered frame whose time is at least this
  char file[256];      // as the user named it, for messages
  char path[4096];     // where it is written (empty: `file`)
  bool taken;
  bool failed;  // taken, but the picture could not be written
};

struct RunOptions {
  bool headless = false;
  bool silent = false;     // no sound device: the music mixes in real time and is not heard
  bool fixedStep = false;  // one frame per rendered frame instead of the wall clock
  double fixedStepFrames = 1.0;  // with fixedStep: show frames per rendered frame (33/fps in an export)
  // The overlay draws no mouse pointer: an export or a run without a
  // window system has no mouse.
  bool hidePointer = false;
  int maxFrames = -1;      // leave the main loop after this many frames; -1: no limit
  float startFrame = 0.0f;  // timeline frame of the first rendered frame
  bool check = false;       // load the show, report what it holds, play nothing
  bool stats = false;        // print the frame statistics at the end of the run
  int memoryLogEvery = 0;   // log resident and tracked memory every this many frames; 0: never
  bool glEs3 = false;       // draw on OpenGL ES 3.0 (--gl es3) instead of the desktop GL
  // Draw everything a frame asks for: the show under opaque overlay
  // pictures, texture layers beyond their corner (to compare pictures).
  bool drawEverything = false;
  Shot shots[kMaxShots] = {};
  int shotCount = 0;
};

extern Settings g_settings;
extern InputState g_input;
extern RunOptions g_run;
extern int playbackFinished;
// The one top-level window; null until made. Fatal messages are owned by it.
extern platform::Window* mainWindow;
