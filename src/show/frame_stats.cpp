// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/frame_stats.h"

#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "platform/platform.h"

namespace {

// Times frames by row and prints medians and percentiles without storing individual times.
// Starting sets up one histogram per row plus one for the whole run and takes the first clock
// readings. Recording measures from the previous readings, replaces them, and counts the frame in
// its own row and in the whole-run row; reporting works the percentiles out of the histograms.
// Without a start there are no rows, and recording, reporting and freeing return at once.
constexpr double kBinMs = 0.05;
constexpr int kBins = 5000;  // up to 250 ms; longer frames share the last bin (their maximum is kept)

struct Row {
  const char* name;
  int frames;
  int overBudget;
  double cpuMs;
  double maxMs;
  int* histogram;  // kBins counts
};

Row* g_rows = nullptr;  // one per row, then the whole run
int g_rowCount = 0;
double g_lastWallMs = 0.0, g_lastCpuMs = 0.0;
double g_lastFrameMs = 0.0;
// Negative until the first frame is recorded, so the report leaves the start-up line out when no
// frame came.
double g_startupMs = -1.0;

void addFrame(Row* row, double wallMs, double cpuMs) {
  // 30.32 ms falls in bin 606, which covers 30.30 to 30.35 ms.
  int bin = static_cast<int>(wallMs / kBinMs);
  if (bin < 0) bin = 0;
  if (bin >= kBins) bin = kBins - 1;
  ++row->histogram[bin];
  ++row->frames;
  if (wallMs > kFrameBudgetMs) ++row->overBudget;
  if (wallMs > row->maxMs) row->maxMs = wallMs;
  row->cpuMs += cpuMs;
}

// The smallest time at or below which `share` of the row's frames lie, to
// the bin's upper edge (the maximum when that is smaller).
double percentileMs(const Row& row, double share) {
  // With 200 frames and a share of 0.95, the walk stops at the bin where the running count reaches
  // 190.
  const double wanted = share * row.frames;
  int seen = 0;
  for (int bin = 0; bin < kBins; ++bin) {
    seen += row.histogram[bin];
    if (seen >= wanted && seen > 0) {
      const double edge = (bin + 1) * kBinMs;
      // The edge can lie above every measured time: if the slowest frame took 30.32 ms, its bin's
      // edge of 30.35 gives way to 30.32.
      return edge < row.maxMs ? edge : row.maxMs;
    }
  }
  return row.maxMs;
}

void reportLine(FILE* out, const char* text) {
  std::fprintf(out, "%s\n", text);
  writeLog("\n PROGRAM: -- %s", text);
}

void reportRow(FILE* out, const Row& row) {
  char line[512];
  // Divides by the frame count, so the row must hold at least one frame; the report skips empty
  // rows. Names are cut to 28 characters to keep the columns aligned.
  std::snprintf(line, sizeof line, "%-28.28s %7d %8.2f %8.2f %8.2f %8.2f %7d %5.1f%% %9.2f", row.name, row.frames,
                percentileMs(row, 0.5), percentileMs(row, 0.95), percentileMs(row, 0.99), row.maxMs, row.overBudget,
                100.0 * row.overBudget / row.frames, row.cpuMs / row.frames);
  reportLine(out, line);
}

}  // namespace

void frameStatsStart(int rowCount, const char* const* rowNames) {
  frameStatsFree();
  g_rowCount = rowCount;
  g_rows = static_cast<Row*>(TRACKED_MALLOC(static_cast<int>(sizeof(Row)) * (rowCount + 1)));
  if (g_rows == nullptr) FATAL("Null pointer !");
  for (int i = 0; i <= rowCount; ++i) {
    g_rows[i].name = i < rowCount ? rowNames[i] : "whole run";
    g_rows[i].histogram = static_cast<int*>(TRACKED_MALLOC(static_cast<int>(sizeof(int)) * kBins));
    if (g_rows[i].histogram == nullptr) FATAL("Null pointer !");
  }
  g_lastWallMs = platform::clockMs();
  g_lastCpuMs = platform::processCpuMs();
  g_lastFrameMs = 0.0;
  g_startupMs = -1.0;
}

void frameStatsRecord(int row) {
  // A refused row leaves the stored readings alone, so that frame's time is added to the next one
  // recorded. The whole-run index is refused too, as it would count the frame twice.
  if (g_rows == nullptr || row < 0 || row >= g_rowCount) return;
  const double wall = platform::clockMs(), cpu = platform::processCpuMs();
  g_lastFrameMs = wall - g_lastWallMs;
  const double cpuMs = cpu - g_lastCpuMs;
  g_lastWallMs = wall;
  g_lastCpuMs = cpu;
  // The clock counts from its first reading, made as the program starts.
  if (g_startupMs < 0.0) g_startupMs = wall;
  addFrame(&g_rows[row], g_lastFrameMs, cpuMs);
  addFrame(&g_rows[g_rowCount], g_lastFrameMs, cpuMs);
}

double frameStatsLastMs() { return g_lastFrameMs; }

void frameStatsReport(FILE* out) {
  if (g_rows == nullptr) return;
  char line[256];
  std::snprintf(line, sizeof line, "Frame times in ms (wall clock; the budget is %.1f ms a frame):", kFrameBudgetMs);
  reportLine(out, line);
  std::snprintf(line, sizeof line, "%-28s %7s %8s %8s %8s %8s %14s %9s", "layout", "frames", "median", "95%", "99%",
                "max", "over budget", "cpu/frame");
  reportLine(out, line);
  for (int i = 0; i <= g_rowCount; ++i)
    if (g_rows[i].frames > 0) reportRow(out, g_rows[i]);
  if (g_startupMs >= 0.0) {
    std::snprintf(line, sizeof line, "Start-up: %.2f s to the first frame", g_startupMs / 1000.0);
    reportLine(out, line);
  }
  std::fflush(out);
}

void frameStatsFree() {
  if (g_rows == nullptr) return;
  // Runs up to and including g_rowCount, where the whole-run row sits; the histograms go before
  // the array that points to them.
  for (int i = 0; i <= g_rowCount; ++i) TRACKED_FREE(g_rows[i].histogram);
  TRACKED_FREE(g_rows);
  g_rows = nullptr;
  g_rowCount = 0;
}
