// The show: what runs between the window opening and the program ending.
//   demoInit      once, after the GL driver exists: loads everything;
//   demoFrame     once per main-loop turn without a pending message;
//   demoShutdown  once, after the main loop: releases everything.
// Until the timeline arrives a frame is a cleared picture.
#pragma once

void demoInit();
void demoFrame();
void demoShutdown();
// Time of the frame rendered last, in frames.
float demoFrameTime();
