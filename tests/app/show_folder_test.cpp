// SPDX-License-Identifier: GPL-2.0-or-later
// Where a run finds its show and keeps its log: the sample show's place
// beside the program, what counts as a show, and the log's way out of a
// read-only folder. Permissions do not bind root, so the folder check is
// told which folder is read-only.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/show_folder.h"
#include "core/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Sets and removes environment variables for one test, then puts them back.
class EnvGuard {
 public:
  // Without a value the variable is removed, which is not the same as setting it to an empty
  // string. The old value is saved only on the first call for a name, so a loop that sets one
  // variable repeatedly still gets the value from before the test back.
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (saved_.count(name) == 0) {
      // The text is copied into a string at once, because a later setenv or unsetenv may
      // invalidate the pointer from getenv.
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  // An entry without a value means that the variable did not exist before the test, so the
  // destructor removes it again.
  std::map<std::string, std::optional<std::string>> saved_;
};

// Gives the absolute path with symbolic links resolved, or an empty string when the folder cannot
// be resolved.
std::string realPathOf(const char* folder) {
  char path[PATH_MAX];
  return realpath(folder, path) != nullptr ? path : "";
}

// The folders the check calls read-only; every other folder is judged as
// the system would for an ordinary user.
std::vector<std::string> g_readOnly;
// The comparison is exact and on resolved paths, so entries must be resolved too. A folder below a
// listed one is not covered: with only the root listed, root/state/vexmont is still left to
// access().
bool writableUnlessListed(const char* folder) {
  for (const std::string& listed : g_readOnly)
    if (realPathOf(folder) == listed) return false;
  return access(folder, W_OK) == 0;
}

// Cuts at the last slash: /a/vexmont/program.log gives /a/vexmont.
std::string stateFolderOf(const std::string& logPath) { return logPath.substr(0, logPath.rfind('/')); }

// Swaps in the folder check above for the length of a test. The check, the log path and the
// failure handler are process-wide, so the destructor has to put them back for the tests that
// follow.
class ShowFolderTest : public ::testing::Test {
 protected:
  ShowFolderTest() {
    g_readOnly.clear();
    platform::setFolderWritableCheck(writableUnlessListed);
    restartLog();
  }
  // This body runs before the members are destroyed, so the log is reset while the scratch folder
  // and the changed environment still exist.
  ~ShowFolderTest() override {
    platform::setFolderWritableCheck(nullptr);
    setLogPath(nullptr);
    setLogFailureHandler(nullptr);  // placeLog leaves its own
    restartLog();
  }
  ScratchDir dir;
  // Must stay below dir, since members are initialised in the order of their declaration. It is
  // resolved so that it matches the paths that the folder check compares.
  const std::string root = realPathOf(dir.path().c_str());
  EnvGuard env;
};

// The sample is found from the parent of the program's folder: /opt/vx/bin/vexmont leads to
// /opt/vx and then to share/vexmont/demo. The .. in the third case must be folded first, and an
// unknown program path gives an empty result.
TEST_F(ShowFolderTest, TheSampleShowSitsInShareBesideTheProgramsFolder) {
  struct Case {
    std::string program, sample;
  } cases[] = {
      {"/usr/bin/vexmont", "/usr/share/vexmont/demo"},
      {"/opt/vx/bin/vexmont", "/opt/vx/share/vexmont/demo"},
      {"/usr/local/games/../bin/vexmont", "/usr/local/share/vexmont/demo"},
      {"bin/vexmont", root + "/share/vexmont/demo"},  // relative to the working folder
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sampleShowFolder(c.program), c.sample) << c.program;
  const std::string self = runningProgramPath();
  // rfind with position 0 can match only at the start, so this checks that the path is absolute.
  EXPECT_EQ(self.rfind('/', 0), 0u) << self;
  EXPECT_EQ(self.substr(self.rfind('/')), "/test_shell");
}

TEST_F(ShowFolderTest, AShowIsAFolderWithATimeline) {
  for (const char* folder : {"lower", "upper", "empty"}) mkdir(folder, 0700);
  writeWholeFile("lower/timeline.mx", "100 0 a.txt\n");
  writeWholeFile("upper/TIMELINE.MX", "100 0 a.txt\n");
  struct Case {
    std::string folder;
    bool show;
  } cases[] = {
      {"lower", true}, {root + "/upper", true}, {"empty", false}, {"missing", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(holdsShow(c.folder), c.show) << c.folder;
  // The same folder is asked before and after the timeline is written, so the answer has to come
  // from the file being there.
  EXPECT_FALSE(holdsShow("."));
  writeWholeFile("timeline.mx", "100 0 a.txt\n");
  EXPECT_TRUE(holdsShow("."));
}

TEST_F(ShowFolderTest, WithoutTheProgramsPathTheTextSaysNoSampleShowWasLookedFor) {
  const std::string text = noShowText("/somewhere", "");
  // Only the part before "A show folder" is compared. If that phrase were absent, find would give
  // npos and the whole text would be compared.
  EXPECT_EQ(text.substr(0, text.find("A show folder")),
            "vexmont: no show to play: there is no timeline.mx in /somewhere\n"
            "and no sample show could be looked for (the program's own path is unknown).\n");
}

TEST_F(ShowFolderTest, InAWritableFolderTheLogStaysThere) {
  env.set("XDG_STATE_HOME", root + "/state");
  // A path other than the default, so that program.log below can only come from placeLog itself.
  setLogPath("elsewhere.log");
  testing::internal::CaptureStderr();
  placeLog();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(logPath(), "program.log");
  struct stat st;
  EXPECT_NE(stat("state", &st), 0) << "no state folder is made";
}

TEST_F(ShowFolderTest, AReadOnlyFolderSendsTheLogToTheStateFolder) {
  // Only the root is listed; the state folders below it are still judged by their real
  // permissions.
  g_readOnly = {root};
  struct Case {
    const char* what;
    std::optional<std::string> stateHome;
    std::string log;
  } cases[] = {
      {"XDG_STATE_HOME", root + "/state", root + "/state/vexmont/program.log"},
      {"no XDG_STATE_HOME", std::nullopt, root + "/home/.local/state/vexmont/program.log"},
      {"a relative XDG_STATE_HOME does not count", std::string("state"),
       root + "/home/.local/state/vexmont/program.log"},
  };
  env.set("HOME", root + "/home");
  // The third case lands in the folder that the second one made, so an existing state folder has
  // to work as well as a new one.
  for (const Case& c : cases) {
    env.set("XDG_STATE_HOME", c.stateHome);
    testing::internal::CaptureStderr();
    placeLog();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexmont: " + root + " is read-only; the log is in " + c.log + "\n")
        << c.what;
    EXPECT_EQ(logPath(), c.log) << c.what;
    struct stat st = {};
    EXPECT_EQ(stat(stateFolderOf(c.log).c_str(), &st), 0) << c.what;
    // The mask drops the file type bits; what is left must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
    restartLog();
    writeLog("\n PROGRAM: -- %s", c.what);
    EXPECT_NE(readWholeFile(c.log).find(std::string("\n PROGRAM: -- ") + c.what), std::string::npos) << c.what;
    // Drops the path that placeLog chose, so the next case does not start from it.
    setLogPath(nullptr);
  }
  // None of the lines written above may have ended up in the read-only folder.
  EXPECT_EQ(readWholeFile("program.log"), "");
}

TEST_F(ShowFolderTest, WhenTheStateFolderCannotTakeTheLogEitherNothingIsLogged) {
  // A plain file where a folder is expected makes creating anything below it fail with "Not a
  // directory", even for root.
  writeWholeFile("file", "");
  mkdir("state", 0700);
  mkdir("state/vexmont", 0700);
  // Both the working folder and the fallback are listed, so the first case finds the state folder
  // present but not writable.
  g_readOnly = {root, root + "/state/vexmont"};
  struct Case {
    std::string stateHome, why;
  } cases[] = {
      {root + "/state", root + "/state/vexmont is read-only too"},
      {root + "/file", "cannot make " + root + "/file/vexmont: Not a directory"},
  };
  for (const Case& c : cases) {
    env.set("XDG_STATE_HOME", c.stateHome);
    testing::internal::CaptureStderr();
    placeLog();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexmont: " + root + " is read-only and the log has nowhere else to go (" + c.why +
                  "); nothing is logged\n")
        << c.stateHome;
    // With nowhere to go, the path must not be left pointing at the state folder that failed.
    EXPECT_STREQ(logPath(), "program.log") << c.stateHome;
  }
}

}  // namespace
