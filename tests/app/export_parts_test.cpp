// SPDX-License-Identifier: GPL-2.0-or-later
// An export split into parts (--part K/N) and joined (--join) is the
// one-process export, byte for byte: every part starts a fresh encoder
// segment and first brings the show to its first picture as a run from
// the start would. Parts that do not belong together are refused.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"
#include "support/video_probe.h"

namespace {

bool scratchLeft() {
  DIR* folder = opendir(".");
  bool found = false;
  while (const dirent* entry = readdir(folder)) found = found || std::strstr(entry->d_name, ".partial") != nullptr;
  closedir(folder);
  return found;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The sample show's stage (particles, music-driven metaballs) and its
// garden (lens flares, which fade by what the depth buffer showed in the
// frames before), with the tunes: everything that depends on the past.
TEST(ExportPartsTest, PartsJoinedAreTheOneProcessExport) {
  ScratchDir dir;
  ASSERT_EQ(std::system((std::string(DEMOGEN_BINARY) + " show >/dev/null").c_str()), 0);
  for (const char* start : {"3000", "4400"}) {
    SCOPED_TRACE(std::string("from show frame ") + start);
    const std::vector<std::string> base = {"-C", "show", "--size", "96x72", "--fps", "10", "--duration", "10",
                                           "--start", start};
    const ProgramRun whole = runVexmont(with(base, {"--export", "whole.mp4"}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    // 100 pictures in segments of 20: parts of 40, 40 and 20.
    for (const char* part : {"1/3", "2/3", "3/3"}) {
      const std::string name = std::string("part-") + part[0] + ".mkv";
      const ProgramRun run = runVexmont(with(base, {"--export", name, "--part", part}));
      ASSERT_EQ(run.status, 0) << run.err;
    }
    const ProgramRun join = runVexmont({"--join", "joined.mp4", "part-3.mkv", "part-1.mkv", "part-2.mkv"});
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(join.err, "joined 3 parts into joined.mp4\n");
    const VideoProbe a = probeVideo("whole.mp4"), b = probeVideo("joined.mp4");
    ASSERT_EQ(a.pictures.size(), 100u);
    ASSERT_EQ(b.pictures.size(), a.pictures.size());
    for (size_t k = 0; k < a.pictures.size(); ++k) ASSERT_EQ(a.pictures[k], b.pictures[k]) << "picture " << k;
    ASSERT_GT(a.sound.size(), 9u * 2 * 48000);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(readWholeFile("whole.mp4"), readWholeFile("joined.mp4"));
    // The same in three processes of the program, by itself.
    const ProgramRun jobs = runVexmont(with(base, {"--export", "jobs.mp4", "--jobs", "3"}));
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    EXPECT_NE(jobs.err.find("frame 100/100 (100%)"), std::string::npos) << "the progress counts the whole: " << jobs.err;
    const VideoProbe c = probeVideo("jobs.mp4");
    ASSERT_EQ(c.pictures.size(), a.pictures.size());
    for (size_t k = 0; k < a.pictures.size(); ++k) ASSERT_EQ(a.pictures[k], c.pictures[k]) << "picture " << k;
    EXPECT_EQ(a.sound, c.sound);
    EXPECT_EQ(readWholeFile("whole.mp4"), readWholeFile("jobs.mp4"));
    EXPECT_FALSE(scratchLeft());
  }
}

TEST(ExportPartsTest, PartsThatDoNotBelongTogetherAreRefused) {
  ScratchDir dir;
  demo::writeMinimalShow("0 0 1");
  demo::writeFile("timeline.mx", "# one layout\n2000 0 layout.txt\n");
  // 40 pictures: two segments of 20.
  const std::vector<std::string> base = {"--size", "64x48", "--fps", "10", "--start", "800"};
  const struct {
    const char* name;
    std::vector<std::string> args;
  } parts[] = {
      {"a1.mkv", {"--duration", "4", "--part", "1/2"}},
      {"a2.mkv", {"--duration", "4", "--part", "2/2"}},
      {"again.mkv", {"--duration", "4", "--part", "1/2"}},
      {"wide.mkv", {"--duration", "4", "--part", "2/2", "--size", "80x48"}},
      {"fast.mkv", {"--duration", "4", "--part", "2/2", "--fps", "20"}},
      {"good.mkv", {"--duration", "4", "--part", "2/2", "--crf", "30"}},
      {"long.mkv", {"--duration", "6", "--part", "2/2"}},
      {"third.mkv", {"--duration", "6", "--part", "2/3"}},
      {"later.mkv", {"--duration", "4", "--part", "2/2", "--start", "810"}},
      {"whole.mkv", {"--duration", "4"}},
  };
  for (const auto& p : parts) {
    const ProgramRun run = runVexmont(with(with(base, p.args), {"--export", p.name}));
    ASSERT_EQ(run.status, 0) << p.name << ": " << run.err;
  }
  const struct {
    std::vector<std::string> parts;
    std::string error;
  } cases[] = {
      {{"a1.mkv"}, "part 2/2 is missing"},
      {{"a1.mkv", "again.mkv", "a2.mkv"}, "a1.mkv and again.mkv are both part 1/2"},
      {{"a1.mkv", "wide.mkv"}, "wide.mkv belongs to another export than a1.mkv (80x48, not 64x48)"},
      {{"a1.mkv", "fast.mkv"}, "fast.mkv belongs to another export than a1.mkv (20 frames a second, not 10)"},
      {{"a1.mkv", "good.mkv"}, "good.mkv belongs to another export than a1.mkv (--crf 30, not 20)"},
      {{"a1.mkv", "long.mkv"}, "long.mkv belongs to another export than a1.mkv (60 pictures in all, not 40)"},
      {{"a1.mkv", "third.mkv"}, "third.mkv belongs to another export than a1.mkv (60 pictures in all, not 40)"},
      {{"a1.mkv", "later.mkv"}, "later.mkv belongs to another export than a1.mkv (another show or start)"},
      {{"a1.mkv", "whole.mkv"}, "whole.mkv is not a part made with --part"},
      {{"a1.mkv", "layout.txt"}, "layout.txt is not a part made with --part"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runVexmont(with({"--join", "out.mp4"}, c.parts));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "vexmont: cannot join: " + c.error + "\n");
    EXPECT_TRUE(readWholeFile("out.mp4").empty()) << c.error;
    EXPECT_FALSE(scratchLeft()) << c.error;
  }
  // A part from another show: the timeline differs.
  demo::writeFile("timeline.mx", "# the same layout, longer\n2400 0 layout.txt\n");
  ASSERT_EQ(runVexmont(with(base, {"--duration", "4", "--part", "2/2", "--export", "other.mkv"})).status, 0);
  const ProgramRun other = runVexmont({"--join", "out.mp4", "a1.mkv", "other.mkv"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "vexmont: cannot join: other.mkv belongs to another export than a1.mkv (another show or start)\n");
  const ProgramRun missing = runVexmont({"--join", "out.mp4", "a1.mkv", "nowhere.mkv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vexmont: cannot join: cannot read nowhere.mkv: No such file or directory\n");
  const ProgramRun joined = runVexmont({"--join", "out.mkv", "a2.mkv", "a1.mkv"});
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(probeVideo("out.mkv").pictures, probeVideo("whole.mkv").pictures);
  // More parts than segments: refused before anything is drawn.
  const ProgramRun many = runVexmont(with(base, {"--duration", "4", "--part", "3/3", "--export", "many.mkv"}));
  EXPECT_EQ(many.status, 2);
  EXPECT_EQ(many.err, "vexmont: --part 3/3: the export's 40 pictures make 2 pieces of 20; give at most 2 parts\n");
}

// Ctrl-C (or a kill) to an export in several processes stops every part
// and leaves nothing: no file under the name, no parts, no scratch.
TEST(ExportPartsTest, AnInterruptedExportInSeveralProcessesLeavesNothing) {
  ScratchDir dir;
  demo::writeMinimalShow("0 0 1");
  demo::writeFile("timeline.mx", "# one layout\n200000 0 layout.txt\n");
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    execl(VEXMONT_BINARY, VEXMONT_BINARY, "--export", "long.mp4", "--size", "320x240", "--fps", "30", "--duration",
          "600", "--start", "800", "--jobs", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Interrupted once both parts are under way.
  auto partsRunning = [] {
    const std::string err = readWholeFile("err.txt");
    return err.find("frame 0/18000") != std::string::npos && err.rfind("frame ") > err.find("frame 0/18000");
  };
  for (int k = 0; k < 600 && !partsRunning(); ++k) usleep(50000);
  ASSERT_TRUE(partsRunning()) << readWholeFile("err.txt");
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = readWholeFile("err.txt");
  EXPECT_NE(err.find("vexmont: export interrupted; nothing was kept\n"), std::string::npos) << err;
  EXPECT_FALSE(scratchLeft());
  EXPECT_TRUE(readWholeFile("long.mp4").empty());
}

}  // namespace
