// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export_progress.h"

#include <unistd.h>

#include <cmath>

#include "platform/platform.h"

namespace {

constexpr double kPlainLineEveryMs = 1000.0;
constexpr double kTerminalLineEveryMs = 100.0;
// Less than a second of frames says little about the speed: the first ones
// are slow (the loader, the first textures), and a guess from them reads as
// hours left.
constexpr double kSpeedKnownAfterMs = 1000.0;

void print(ExportProgress* p, long done, bool last) {
  char line[160];
  formatExportProgress(line, sizeof line, done, p->total, p->framesPerSecond, platform::clockMs() - p->startMs);
  if (p->terminal) {
    // The minus one leaves out the carriage return. If the line shrinks from 60 to 57 characters,
    // three spaces cover the old ending.
    const int length = std::fprintf(p->out, "\r%s", line) - 1;
    for (int i = length; i < p->lastLength; ++i) std::fputc(' ', p->out);
    p->lastLength = length;
    if (last) std::fputc('\n', p->out);
  } else {
    std::fprintf(p->out, "%s\n", line);
  }
  std::fflush(p->out);
}

}  // namespace

void startExportProgress(ExportProgress* p, FILE* out, long total, int framesPerSecond) {
  *p = ExportProgress{};
  p->out = out;
  p->terminal = isatty(fileno(out)) == 1;
  p->total = total;
  p->framesPerSecond = framesPerSecond;
  p->startMs = platform::clockMs();
}

void updateExportProgress(ExportProgress* p, long done) {
  const double now = platform::clockMs();
  // lastPrintMs starts far in the past, so the first update prints at once.
  if (now - p->lastPrintMs < (p->terminal ? kTerminalLineEveryMs : kPlainLineEveryMs)) return;
  p->lastPrintMs = now;
  print(p, done, false);
}

void finishExportProgress(ExportProgress* p, long done) { print(p, done, true); }

void formatExportProgress(char* out, int size, long done, long total, int framesPerSecond, double elapsedMs) {
  const double videoSeconds = static_cast<double>(done) / framesPerSecond;
  const double elapsed = elapsedMs / 1000.0;
  const double speed = elapsed > 0.0 ? videoSeconds / elapsed : 0.0;
  const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
  // Time left at the speed so far; unknown before a frame is done and a
  // second has passed.
  if (done <= 0 || speed <= 0.0 || elapsedMs < kSpeedKnownAfterMs) {
    std::snprintf(out, static_cast<size_t>(size), "frame %ld/%ld (%d%%), %.1f s of video", done, total, percent,
                  videoSeconds);
    return;
  }
  const long left = std::lround(static_cast<double>(total - done) / framesPerSecond / speed);
  std::snprintf(out, static_cast<size_t>(size), "frame %ld/%ld (%d%%), %.1f s of video, %.2fx real time, %ld:%02ld left",
                done, total, percent, videoSeconds, speed, left / 60, left % 60);
}
