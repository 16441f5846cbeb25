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
void demoShutdown();
// Time of the frame rendered last, in frames.
float demoFrameTime();

// What the loaded show holds, for --check.
struct DemoCounts {
  int layouts, layers, scenes, materials, textures;
};
DemoCounts demoCounts();
