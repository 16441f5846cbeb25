// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs meeting what a show folder should not hold: a named pipe in
// place of a file (it must not hang the run), a full disk (nothing written
// may be left cut), a program.log that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

class UnusualFilesRunTest : public ::testing::Test {
 protected:
  UnusualFilesRunTest() { demo::writeMinimalShow(); }
  // A run that hangs is stopped long after a good one would have ended.
  static RunSetup withTimeout() {
    RunSetup setup;
    setup.timeoutMs = 20000;
    setup.env = {"XDG_STATE_HOME=" + std::filesystem::current_path().string() + "/state"};
    return setup;
  }
  ScratchDir dir;
};

TEST_F(UnusualFilesRunTest, ANamedPipeInPlaceOfAShowFileEndsTheRunWithTheReadersMessage) {
  struct Case {
    const char* pipe;
    std::vector<std::string> args;
    std::string message;  // on standard output, as every fatal message
  } cases[] = {
      {"timeline.mx", {"--headless", "--frames", "5"}, "Cannot open timeline.mx !"},
      {"timeline.mx", {"--check"}, "Cannot open timeline.mx !"},
      {"DATA/LOADER.JPG", {"--headless", "--frames", "5"}, "Texture (DATA/LOADER.JPG)() preload error ![base]"},
      {"main.txt", {"--check"}, "Parser::Cannot open file !"},
      {"scene.3ds", {"--headless", "--frames", "5"}, "PLAYER_3DS::Error in 3ds loader !"},
      {"scene.TEX", {"--headless", "--frames", "5"}, "Cannot open texinfo file for update !"},
      {"msx/TUNE00.XM", {"--headless", "--frames", "5"}, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pipe);
    const std::string keep = readWholeFile(c.pipe);
    unlink(c.pipe);  // scene.TEX is not there before the first run
    ASSERT_EQ(mkfifo(c.pipe, 0600), 0);
    const ProgramRun run = runVexmont(c.args, withTimeout());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_EQ(countOccurrences(run.err, std::string("vexmont: ") + c.pipe +
                                            " is a named pipe, not a regular file: refused\n"),
              1)
        << run.err;
    EXPECT_NE(readWholeFile("program.log").find(std::string("\n PROGRAM: -- ") + c.pipe +
                                                " is a named pipe, not a regular file: refused "),
              std::string::npos);
    unlink(c.pipe);
    if (!keep.empty()) writeWholeFile(c.pipe, keep);
    unlink("program.log");
  }
}

TEST_F(UnusualFilesRunTest, AProgramLogThatCannotBeWrittenMovesToTheStateFolderSaidOnce) {
  const std::string here = std::filesystem::current_path().string();
  const std::string stateLog = here + "/state/vexmont/program.log";
  constexpr long kEarlierRuns = 200000;  // what program.log holds before a full disk
  struct Case {
    const char* what;
    void (*make)();
    std::string reason;
    long fileSizeLimit;
  };
  std::vector<Case> cases = {
      {"a named pipe", [] { mkfifo("program.log", 0600); }, "it is a named pipe", -1},
      {"a folder", [] { mkdir("program.log", 0700); }, "it is a folder", -1},
      {"a loop of links", [] { symlink("program.log", "program.log"); }, "Too many levels of symbolic links", -1},
      {"a full disk", [] { writeWholeFile("program.log", std::string(kEarlierRuns, '-')); }, "File too large",
       kEarlierRuns + 10},
  };
  if (geteuid() != 0)  // permissions do not bind root
    cases.push_back({"a read-only file", [] { writeWholeFile("program.log", ""), chmod("program.log", 0400); },
                     "Permission denied", -1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    RunSetup setup = withTimeout();
    setup.fileSizeLimit = c.fileSizeLimit;
    const ProgramRun run = runVexmont({"--headless", "--frames", "5"}, setup);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "vexmont: the log cannot be written to " + here + "/program.log (" + c.reason +
                           "); it is in " + stateLog + "\n");
    const std::string log = readWholeFile(stateLog);
    EXPECT_EQ(log.find("\n\n\n\n BEG LOGIN AT "), 0u) << "the moved log starts with its header";
    EXPECT_NE(log.find("[pixelformatdesctiptor printout]"), std::string::npos) << "the first message is kept";
    const std::string last = "\n Program finished normaly !";
    EXPECT_EQ(log.rfind(last), log.size() - last.size());
    if (c.fileSizeLimit > 0)
      EXPECT_EQ(readWholeFile("program.log").substr(0, kEarlierRuns), std::string(kEarlierRuns, '-'));
    std::remove("program.log");
    unlink(stateLog.c_str());
  }
}

// The first run of a scene appends the blocks its texinfo file lacks; with
// the disk full that append leaves the file as it was and the run plays on.
TEST_F(UnusualFilesRunTest, OnAFullDiskTheTexinfoFileStaysWholeAndTheRunPlaysWithTheDefaults) {
  // Larger than the log of the run, which is written under the same limit.
  const std::string texinfo = "// the blocks of scene.3ds\n//" + std::string(200000, '-') + "\n";
  writeWholeFile("scene.TEX", texinfo);
  RunSetup setup = withTimeout();
  setup.fileSizeLimit = static_cast<long>(texinfo.size()) + 50;
  const ProgramRun run = runVexmont({"--headless", "--frames", "5"}, setup);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readWholeFile("scene.TEX"), texinfo);
  const std::string log = readWholeFile("program.log");
  for (const char* material : {"__DUMMY_DUMMY__", "Screen"})
    EXPECT_NE(log.find(std::string("\n PROGRAM: -- Texinfo file scene.TEX could not be written (File too large): ") +
                       material + " not saved there, its defaults used "),
              std::string::npos)
        << material << log;
  const std::string last = "\n Program finished normaly !";
  EXPECT_EQ(log.rfind(last), log.size() - last.size());

  // With room on the disk the next run completes the file.
  const ProgramRun again = runVexmont({"--headless", "--frames", "5"}, withTimeout());
  EXPECT_EQ(again.status, 0) << again.err;
  const std::string completed = readWholeFile("scene.TEX");
  EXPECT_EQ(completed.substr(0, texinfo.size()), texinfo);
  EXPECT_NE(completed.find("\"MatName\"     \"<Screen>\""), std::string::npos);
}

}  // namespace
