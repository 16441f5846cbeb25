// SPDX-License-Identifier: GPL-2.0-or-later
// The show: what runs between the window opening and the program ending.
//   demoInit      once, after the GL driver exists: shows the loader
//                 picture, reads timeline.mx, loads every layout it names,
//                 starts the music;
//   demoFrame     once per main-loop turn without a pending message: one
//                 frame of the timeline;
//   demoShutdown  once, after the main loop: releases everything.
#pragma once

void demoInit();
void demoFrame();
// One frame as demoFrame plays it, for bringing the show forward to where
// an export's part begins: `reach(kNothing or kDepthOnly, context)` is
// called before the layout is drawn and `reach(kAll, context)` after it.
// A layout's pixels feed no later frame, except the depth where a lens
// flare stands (a flare fades in and out by it): a layout with flares is
// drawn depth only, any other not at all.
enum class FrameReach { kAll, kDepthOnly, kNothing };
void demoFrameAhead(void (*reach)(FrameReach reach, void* context), void* context);
void demoShutdown();
// Timeline time of the frame rendered last, in frames; it goes back to 0
// where a show without an end line loops.
float demoFrameTime();
// Show time of the frame rendered last: the start frame plus every step
// since, never looping. The overlay and the shots go by it.
float demoRunTime();
// Frames since demoInit whose show lay under an opaque overlay picture and
// was advanced without being drawn.
long long demoFramesUndrawn();
// --check: renders one frame of every layout at the start of its first
// stretch in the hidden context, so that what only a layout's first frame
// finds wrong (a texture layer without its material, a camera the scene
// lacks, an effect beyond its limits) ends the check with its message.
void demoCheckLayouts();

// Scene `index` of the loaded show, counting the main and texture layers
// of every layout in the timeline's order; null past the last (tests that
// set how each scene is drawn).
class PLAYER_3DS;
PLAYER_3DS* demoScene(int index);

// What the loaded show holds, for --check.
struct DemoCounts {
  int layouts, layers, scenes, materials, textures;
};
DemoCounts demoCounts();
// The timeline frame one pass of the show ends at: its "<END>" line, or,
// for a show that loops, the end of its last segment.
float demoEndFrame();
