// SPDX-License-Identifier: GPL-2.0-or-later
// Frame statistics: how long each frame took, by row (the timeline's
// layouts, or the one scene of a preview), for authors who need to know
// whether a show holds its 33 frames a second and which part does not.
//
// A frame's time is the wall-clock time from the end of the previous frame
// (or from the start of the measuring) to the end of this one, swap
// included; its CPU time is the process's over the same stretch, every
// thread counted (the music mixer too). Recording a frame allocates nothing:
// every row has a fixed histogram of 0.05 ms steps up to 250 ms, allocated
// when the measuring starts.
//
// Lifecycle: frameStatsStart once the show has loaded -> frameStatsRecord
// after every frame -> frameStatsReport (--stats) -> frameStatsFree.
#pragma once

#include <cstdio>

// The show's frame budget: 33 frames a second.
constexpr double kFrameBudgetMs = 1000.0 / 33.0;

// The names themselves (not the array) must outlive the measuring.
void frameStatsStart(int rowCount, const char* const* rowNames);
// The frame just shown belongs to `row`.
void frameStatsRecord(int row);
// Wall-clock milliseconds of the frame recorded last (0 before any).
double frameStatsLastMs();
// The table: each row that has frames, then the whole run, then the
// start-up time (process start to the end of the first frame). Written to
// `out` and, line by line, to program.log.
void frameStatsReport(FILE* out);
void frameStatsFree();
