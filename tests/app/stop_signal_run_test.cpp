// SPDX-License-Identifier: GPL-2.0-or-later
// A live run stopped from outside (Ctrl-C, kill, a closed terminal) shuts
// down as after Escape; a second signal ends it at once.
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

class StopSignalRunTest : public ::testing::Test {
 protected:
  StopSignalRunTest() { demo::writeMinimalShow(); }
  ScratchDir dir;
};

// Logged once the show has loaded, before the first frame.
const char* const kPlaying = "\n Memory wasted (excluded OpenGL textures memory and static tables) [";

RunSetup stoppedWith(std::vector<int> signals) {
  RunSetup setup;
  setup.signals = std::move(signals);
  setup.signalOnceFileHolds = {"program.log", kPlaying};
  setup.timeoutMs = 120000;
  return setup;
}

TEST_F(StopSignalRunTest, AStopSignalIsTheQuitMessage) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const ProgramRun run = runVexmont({"--headless", "--mode", "320x240", "--stats"}, stoppedWith({signal}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("frames"), std::string::npos) << "--stats reports: " << run.out;
    const std::string log = readWholeFile("program.log");
    EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: Alloc Raport: \n PROGRAM: -- DEBUG: End of alloc raport."),
              std::string::npos)
        << log;
    const std::string last = "\n Program finished normaly !";
    EXPECT_EQ(log.rfind(last), log.size() - last.size());
    std::remove("program.log");
  }
}

TEST_F(StopSignalRunTest, ASecondSignalEndsTheRunAtOnce) {
  // Sent together: the second comes before the queue hands on the first.
  RunSetup setup = stoppedWith({SIGINT, SIGTERM});
  setup.signalGapMs = 0;
  const ProgramRun run = runVexmont({"--headless", "--mode", "320x240"}, setup);
  EXPECT_TRUE(run.status == 128 + SIGINT || run.status == 128 + SIGTERM) << run.status;
  EXPECT_EQ(readWholeFile("program.log").find("Program finished normaly"), std::string::npos);
}

// An export is not a live run: stopped, it keeps nothing and fails.
TEST_F(StopSignalRunTest, AnExportStoppedFromOutsideKeepsNothing) {
  RunSetup setup = stoppedWith({SIGINT});
  setup.signalOnceFileHolds = {"", "frame 1/"};  // its progress, once the first frame is in
  const ProgramRun run =
      runVexmont({"--export", "out.mkv", "--size", "64x48", "--fps", "25", "--frames", "100000"}, setup);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("vexmont: export interrupted; nothing was kept\n"), std::string::npos) << run.err;
  EXPECT_EQ(readWholeFile("out.mkv"), "");
}

}  // namespace
