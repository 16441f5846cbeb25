// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs started where there is no show: the installed sample show is
// played, or the run says what a show folder holds and leaves no trace; and
// a show in a read-only folder keeps its log in the user's state folder.
// Each test makes an install tree of its own: the program in PREFIX/bin and,
// when wanted, a small show in PREFIX/share/vexmont/demo.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

void inFolder(const std::string& folder, const std::function<void()>& write) {
  const fs::path previous = fs::current_path();
  fs::create_directories(folder);
  fs::current_path(folder);
  write();
  fs::current_path(previous);
}

// The names in `folder`, sorted; none for a folder that is not there.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, missing))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FirstRunTest : public ::testing::Test {
 protected:
  FirstRunTest() {
    // The program finds its sample show from its own path, so it is run
    // from the install tree: a hard link, or a copy across file systems.
    fs::create_directories(prefix + "/bin");
    std::error_code noLink;
    fs::create_hard_link(VEXMONT_BINARY, prefix + "/bin/vexmont", noLink);
    if (noLink) fs::copy_file(VEXMONT_BINARY, prefix + "/bin/vexmont");
    for (const std::string& folder : {here, home, state}) fs::create_directories(folder);
  }

  void installSampleShow() {
    inFolder(sample, [] { demo::writeMinimalShow(); });
  }

  // A run of the installed program started in `here`, with its home and
  // state folders in the scratch folder.
  RunSetup installed(const std::vector<std::string>& env = {}) const {
    RunSetup setup;
    setup.binary = prefix + "/bin/vexmont";
    setup.folder = here;
    setup.env = {"SDL_VIDEODRIVER=offscreen", "HOME=" + home, "XDG_STATE_HOME=" + state};
    setup.env.insert(setup.env.end(), env.begin(), env.end());
    return setup;
  }

  std::string sampleLine() const {
    return "vexmont: no show in this folder; playing the sample show in " + sample + "\n";
  }

  ScratchDir dir;
  const std::string root = fs::canonical(dir.path()).string();
  const std::string prefix = root + "/prefix";
  const std::string sample = prefix + "/share/vexmont/demo";
  const std::string here = root + "/here";
  const std::string home = root + "/home";
  const std::string state = root + "/state";
};

TEST_F(FirstRunTest, WithoutAnyShowTheRunSaysWhatAShowFolderHoldsAndLeavesNoTrace) {
  const std::string expected =
      "vexmont: no show to play: there is no timeline.mx in " + here + "\n"
      "and no sample show in " + sample + ".\n"
      "A show folder holds timeline.mx, which names the layout files; the scene scripts,\n"
      "scenes and pictures those name; DATA/ with the fixed pictures (the loader, the font\n"
      "and the panel's pictures); flare/ with the lens-flare pictures; and the eleven tunes\n"
      "msx/TUNE00.XM .. msx/TUNE10.XM. docs/AUTHORING.md tells how to make one.\n"
      "To play a show, name its folder: vexmont -C DIR\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--check"}, {"--headless", "--frames", "3"}, {"--defaults", "--windowed"}}) {
    const std::string what = args.empty() ? "no options" : args[0];
    const ProgramRun run = runVexmont(args, installed());
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err, expected) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(filesIn(here), std::vector<std::string>{}) << what;
    EXPECT_EQ(filesIn(state), std::vector<std::string>{}) << what << ": no log anywhere";
  }
}

TEST_F(FirstRunTest, TheInstalledSampleShowPlaysWhenTheFolderHasNone) {
  installSampleShow();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--headless", "--frames", "3"}, ""},
      {{"--check"}, "timeline.mx: 1 layouts, 1 layers, 1 scenes, 1 materials, 40 textures\n"},
  };
  for (const Case& c : cases) {
    fs::remove(sample + "/program.log");
    const ProgramRun run = runVexmont(c.args, installed());
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err, sampleLine()) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(filesIn(here), std::vector<std::string>{}) << c.args[0];
    const std::string log = readWholeFile(sample + "/program.log");
    EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1) << c.args[0];
    EXPECT_NE(log.find("\n Program finished normaly !"), std::string::npos) << c.args[0];
    EXPECT_NE(readWholeFile(sample + "/scene.TEX").find("\"<Screen>\""), std::string::npos)
        << c.args[0] << ": a writable show folder gets its texinfo file";
  }
}

// A run that says what to play never falls back to the sample show: a
// folder named with -C that lacks its timeline fails, saying so before
// anything is loaded or logged, and a scene preview needs no timeline at all.
TEST_F(FirstRunTest, NamingWhatToPlayNeverFallsBackToTheSampleShow) {
  installSampleShow();
  inFolder(here, [] {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
  });
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-C", here, "--headless", "--frames", "3"}, 1,
       "vexmont: no show to play: there is no timeline.mx in " + here + "\nA show folder holds timeline.mx, "},
      {{"--preview", "scene.3ds", "--headless", "--frames", "3"}, 0, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runVexmont(c.args, installed());
    EXPECT_EQ(run.status, c.status) << c.args[0];
    // What a show folder holds follows the first line (show_folder_test checks it whole).
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << c.args[0];
    else
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
  EXPECT_EQ(countOccurrences(readWholeFile(here + "/program.log"), "BEG LOGIN AT"), 1) << "the preview logged in place";
  EXPECT_EQ(readWholeFile(sample + "/program.log"), "");
}

TEST_F(FirstRunTest, AReadOnlyShowFolderKeepsItsLogInTheStateFolderAndGetsNoTexinfoFile) {
  std::string why;
  if (!readOnlyRunsPossible(&why)) GTEST_SKIP() << why;
  installSampleShow();
  const std::vector<std::string> showFiles = filesIn(sample);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string log;
    bool fromSample;
  } cases[] = {
      {"the sample show", {"--headless", "--frames", "3"}, {}, state + "/vexmont/program.log", true},
      {"no XDG_STATE_HOME", {"--headless", "--frames", "3"}, {"XDG_STATE_HOME"},
       home + "/.local/state/vexmont/program.log", true},
      {"a relative XDG_STATE_HOME, which does not count", {"--headless", "--frames", "3"},
       {"XDG_STATE_HOME=state"}, home + "/.local/state/vexmont/program.log", true},
      {"a show named with -C", {"-C", sample, "--headless", "--frames", "3"}, {},
       state + "/vexmont/program.log", false},
  };
  for (const Case& c : cases) {
    fs::remove(c.log);
    RunSetup setup = installed(c.env);
    setup.readOnlyFolder = sample;
    const ProgramRun run = runVexmont(c.args, setup);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, (c.fromSample ? sampleLine() : "") + "vexmont: " + sample +
                           " is read-only; the log is in " + c.log + "\n")
        << c.what;
    const std::string log = readWholeFile(c.log);
    EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1) << c.what;
    EXPECT_NE(log.find("\n Program finished normaly !"), std::string::npos) << c.what;
    for (const char* material : {"__DUMMY_DUMMY__", "Screen"})
      EXPECT_NE(log.find(std::string("\n PROGRAM: -- Texinfo file scene.TEX is in a read-only folder: ") + material +
                         " not saved there, its defaults used "),
                std::string::npos)
          << c.what << ": " << material;
    struct stat st = {};
    ASSERT_EQ(stat(fs::path(c.log).parent_path().c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what << ": the log's folder is the user's alone";
    EXPECT_EQ(filesIn(sample), showFiles) << c.what << ": nothing written into the show";
    EXPECT_EQ(filesIn(here), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
