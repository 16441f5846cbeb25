// SPDX-License-Identifier: GPL-2.0-or-later
// The export's progress line: what it says at the start, midway and at the
// end, and how it handles a run that has not made a frame yet.
#include "app/export_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExportProgressTest, TheLineSaysHowFarHowFastAndHowLong) {
  const struct {
    long done, total;
    int fps;
    double elapsedMs;
    const char* line;
  } cases[] = {
      {0, 600, 60, 0.0, "frame 0/600 (0%), 0.0 s of video"},
      // Within the first second the speed is not known yet: no guess of the
      // time left (one slow first frame would say hours).
      {1, 600, 60, 100.0, "frame 1/600 (0%), 0.0 s of video"},
      {59, 600, 60, 999.0, "frame 59/600 (9%), 1.0 s of video"},
      {60, 600, 60, 1000.0, "frame 60/600 (10%), 1.0 s of video, 1.00x real time, 0:09 left"},
      // 120 frames at 60 fps are 2 s of video, made in 4 s: half real time,
      // and the 8 s of video left take 16 s.
      {120, 600, 60, 4000.0, "frame 120/600 (20%), 2.0 s of video, 0.50x real time, 0:16 left"},
      {450, 900, 30, 10000.0, "frame 450/900 (50%), 15.0 s of video, 1.50x real time, 0:10 left"},
      {36000, 36000, 60, 300000.0, "frame 36000/36000 (100%), 600.0 s of video, 2.00x real time, 0:00 left"},
      // Minutes past the hour stay minutes.
      {60, 216060, 60, 60000.0, "frame 60/216060 (0%), 1.0 s of video, 0.02x real time, 3600:00 left"},
  };
  for (const auto& c : cases) {
    char line[160];
    formatExportProgress(line, sizeof line, c.done, c.total, c.fps, c.elapsedMs);
    EXPECT_STREQ(line, c.line);
  }
}

}  // namespace
