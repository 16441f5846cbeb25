// SPDX-License-Identifier: GPL-2.0-or-later
// The progress line of an export on standard error: frames done of the
// total, percent, video seconds written, speed as a multiple of real time
// and the time left. On a terminal it is rewritten in place; otherwise a
// plain line is printed about once a second, so logs stay readable.
#pragma once

#include <cstdio>

struct ExportProgress {
  FILE* out = nullptr;
  bool terminal = false;
  long total = 0;
  int framesPerSecond = 60;
  double startMs = 0.0;
  double lastPrintMs = -1e9;
  int lastLength = 0;  // of the line on the terminal, for erasing a longer one
};

void startExportProgress(ExportProgress* progress, FILE* out, long total, int framesPerSecond);
// After each frame; prints when a line is due.
void updateExportProgress(ExportProgress* progress, long done);
// The last line, ended.
void finishExportProgress(ExportProgress* progress, long done);

// The line for `done` frames after `elapsedMs` of wall time, e.g.
// "frame 120/600 (20%), 2.0 s of video, 1.35x real time, 0:12 left".
void formatExportProgress(char* out, int size, long done, long total, int framesPerSecond, double elapsedMs);
