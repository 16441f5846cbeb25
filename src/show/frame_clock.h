// SPDX-License-Identifier: GPL-2.0-or-later
// The playback clock: time counted in frames at 33 frames per second of
// wall-clock time, or, for reproducible runs, exactly one frame per
// rendered frame.
#pragma once

constexpr float FRAMES_PER_SECOND = 33.0f;

struct FrameClock {
  double lastMs = 0.0;  // wall clock at the previous advance
  float frame = 0.0f;   // current frame time; the timeline may set it (the loop)
  double exactFrame = 0.0;  // the same in double, so that many small steps do not drift
  bool fixedStep = false;
  double fixedStepFrames = 1.0;  // show frames per rendered frame with fixedStep (33/fps in an export)
  bool started = false;
  // Where the wall clock is read, in milliseconds; null: the platform's
  // monotonic clock. Tests set a clock of their own.
  double (*clockMs)() = nullptr;
};

// Starts the clock at frame 0. A fixed step moves `fixedStepFrames` show
// frames per rendered frame.
void startFrameClock(FrameClock* clock, bool fixedStep, double fixedStepFrames = 1.0);
// Moves the clock on for a new frame and returns its time. The first frame
// after start is frame 0.
float advanceFrameClock(FrameClock* clock);
