// SPDX-License-Identifier: GPL-2.0-or-later
// Long headless runs: what the process holds must not grow from frame to
// frame. Each run logs its memory every few frames (--memory-log) and the
// test compares the later samples with an early one, after the driver has
// settled.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

struct MemorySample {
  int frame = 0;
  long residentKb = 0;
  long trackedBytes = 0;
};

std::vector<MemorySample> memorySamples(const std::string& log) {
  std::vector<MemorySample> samples;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    MemorySample s;
    if (std::sscanf(line.c_str(), " PROGRAM: -- Memory at frame %d: resident %ld kB, tracked %ld bytes", &s.frame,
                    &s.residentKb, &s.trackedBytes) == 3)
      samples.push_back(s);
  }
  return samples;
}

class LongRunTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

// Lens flares over tentacles: every frame projects the flare's light and
// draws the tubes point by point. Together they once made the GL driver
// keep about 140 kB a frame.
TEST_F(LongRunTest, FlaresOverTentaclesKeepMemoryFlat) {
  demo::writeMinimalShow();
  demo::writeSolidTexinfo("tentacle.tex", "tentacle.bmp", 0x80c080);
  demo::writeFile("main.txt", demo::engine("scene.3ds", "0 0 0.2") +
                                  demo::block({{"classname", "Tackle"},
                                               {"filename", "tentacle.tex"},
                                               {"segments", "24"},
                                               {"tackles", "12"},
                                               {"tcScale", "2"},
                                               {"tcSteps", "40"}}) +
                                  demo::block({{"classname", "flare"}, {"name", "Omni01"}, {"addmode", "1"}}));
  constexpr int kFrames = 600, kEvery = 100;
  RunSetup setup;
  // Freed blocks go straight back: AddressSanitizer's quarantine would
  // otherwise fill up over the run and look like growth.
  setup.env = {"ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=1"};
  const ProgramRun run = runVexmont({"--headless", "--fixed-step", "--mode", "320x240", "--frames",
                                     std::to_string(kFrames), "--memory-log", std::to_string(kEvery)},
                                    setup);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<MemorySample> samples = memorySamples(readWholeFile("program.log"));
  ASSERT_EQ(samples.size(), static_cast<size_t>(kFrames / kEvery));
  EXPECT_EQ(samples.back().frame, kFrames);
  // From the second sample on: the first hundred frames fill the driver's caches.
  const MemorySample& settled = samples[1];
  for (const MemorySample& s : samples) {
    EXPECT_EQ(s.trackedBytes, settled.trackedBytes) << "frame " << s.frame;
    EXPECT_GT(s.residentKb, 0);
  }
  EXPECT_LT(samples.back().residentKb - settled.residentKb, 16 * 1024)
      << "resident " << settled.residentKb << " kB at frame " << settled.frame << ", " << samples.back().residentKb
      << " kB at frame " << samples.back().frame;
}

}  // namespace
