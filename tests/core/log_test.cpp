// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/test_support.h"

namespace {

// Each case reads its log from the run header on, as a fresh process would.
class LogTest : public ::testing::Test {
 protected:
  LogTest() { restartLog(); }
  // Path and handler outlive the fixture, so a case that changes them would otherwise pass them on
  // to the next. The scratch folder goes after this body.
  ~LogTest() override {
    restartLog();
    setLogPath(nullptr);
    setLogFailureHandler(nullptr);
  }
  ScratchDir dir;
};

TEST_F(LogTest, HeaderPrecedesTheFirstMessageOnlyAndMessagesAreVerbatim) {
  writeLog("\n PROGRAM: -- first %i", 1);
  writeLog("second%s", "!");
  const std::string log = readWholeFile("program.log");
  EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1);
  // The expression has to match the whole file, so "first 1second!" also proves that nothing is
  // put between or after the messages. A one-digit day is padded with a space.
  EXPECT_TRUE(std::regex_match(log, std::regex("\n\n\n\n BEG LOGIN AT \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
                                               " \n\n\n PROGRAM: -- first 1second!")))
      << log;
}

TEST_F(LogTest, AppendsBehindWhatIsThere) {
  writeWholeFile("program.log", "earlier run");
  writeLog("\n later");
  const std::string log = readWholeFile("program.log");
  // Searching backwards from 0 can only match at the very start, so the old text is still in
  // front.
  EXPECT_EQ(log.rfind("earlier run", 0), 0u);
  EXPECT_NE(log.find("\n later"), std::string::npos);
}

TEST_F(LogTest, UnwritableLogDropsMessagesAndTheNextOneGetsTheHeader) {
  mkdir("program.log", 0700);  // a folder where the file should be
  writeLog("\n lost");
  rmdir("program.log");
  writeLog("\n kept");
  const std::string log = readWholeFile("program.log");
  // The lost message must not use up the header: it belongs to the first message that reaches the
  // file.
  EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1);
  EXPECT_EQ(log.find("lost"), std::string::npos);
  EXPECT_NE(log.find("\n kept"), std::string::npos);
}

TEST_F(LogTest, ThePlaceCanBeMovedAndPutBack) {
  mkdir("state", 0700);
  const std::string moved = dir.path() + "/state/program.log";
  ASSERT_TRUE(setLogPath(moved.c_str()));
  EXPECT_EQ(logPath(), moved);
  writeLog("\n PROGRAM: -- elsewhere");
  writeLog("\n PROGRAM: -- still elsewhere");
  const std::string log = readWholeFile(moved);
  EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1);
  EXPECT_NE(log.find("elsewhere\n PROGRAM: -- still elsewhere"), std::string::npos) << log;
  EXPECT_EQ(readWholeFile("program.log"), "");

  EXPECT_FALSE(setLogPath(std::string(5000, 'x').c_str())) << "too long to keep";
  EXPECT_EQ(logPath(), moved);
  ASSERT_TRUE(setLogPath(nullptr));
  EXPECT_STREQ(logPath(), "program.log");
  writeLog("\n PROGRAM: -- back home");
  EXPECT_NE(readWholeFile("program.log").find("back home"), std::string::npos);
  EXPECT_EQ(readWholeFile(moved).find("back home"), std::string::npos);
}

// What the failure handler was told, and where it moved the log.
std::vector<std::string> g_failures;
// Returning true makes the logger write the same message again at the new place, so this runs
// inside writeLog and changes the path under it.
bool moveToSpare(const char* path, int error) {
  g_failures.push_back(std::string(path) + ": " + std::strerror(error));
  return setLogPath("spare.log");
}
bool giveUp(const char* path, int) {
  g_failures.push_back(path);
  return false;
}

TEST_F(LogTest, TheFirstMessageThatCannotBeWrittenGoesToTheFailureHandlerOnce) {
  struct Case {
    const char* what;
    // The pipe has no reader, so opening it for writing without blocking fails at once with ENXIO,
    // the error text expected here; a blocking open would hang the test.
    void (*make)();
    std::string failure;
  } cases[] = {
      {"a folder in its place", [] { mkdir("program.log", 0700); }, "program.log: Is a directory"},
      {"a named pipe in its place", [] { mkfifo("program.log", 0600); }, "program.log: No such device or address"},
      {"a loop of links", [] { symlink("program.log", "program.log"); },
       "program.log: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_failures.clear();
    // A fresh log for each pass, as spare.log is expected to begin with a header every time.
    restartLog();
    setLogPath(nullptr);
    c.make();
    setLogFailureHandler(moveToSpare);
    writeLog("\n PROGRAM: -- first");
    setLogPath(nullptr);  // the place fails again: no second call
    writeLog("\n PROGRAM: -- dropped");
    EXPECT_EQ(g_failures, std::vector<std::string>{c.failure});
    const std::string spare = readWholeFile("spare.log");
    EXPECT_EQ(spare.find("\n\n\n\n BEG LOGIN AT "), 0u) << spare;
    EXPECT_NE(spare.find("\n PROGRAM: -- first"), std::string::npos) << spare;
    EXPECT_EQ(spare.find("dropped"), std::string::npos) << spare;
    // remove() takes an empty folder, a pipe or a link alike, and the link itself rather than its
    // target, so the next pass finds the name free.
    std::remove("program.log");
    std::remove("spare.log");
  }
  // A handler that finds nowhere else drops the message.
  g_failures.clear();
  mkdir("program.log", 0700);
  // Setting a handler is enough to have it called again: the log was not restarted since the last
  // pass used up its one call.
  setLogFailureHandler(giveUp);
  writeLog("\n PROGRAM: -- lost");
  writeLog("\n PROGRAM: -- lost too");
  EXPECT_EQ(g_failures, std::vector<std::string>{"program.log"});
  rmdir("program.log");
}

// A full disk, made by a file-size limit: a write that does not fit fails
// with EFBIG, the open before it succeeds.
TEST_F(LogTest, AFullDiskIsAFailureToo) {
  g_failures.clear();
  writeWholeFile("program.log", std::string(4000, '-'));
  setLogFailureHandler(moveToSpare);
  {
    // 4010 - 4000 leaves 10 bytes, too few for the message. The limit holds for each file
    // separately, so the short spare.log can still be written while it is in force.
    FileSizeLimit full(4010);
    writeLog("\n PROGRAM: -- a message longer than what is left on the disk");
  }
  EXPECT_EQ(g_failures, std::vector<std::string>{"program.log: File too large"});
  EXPECT_NE(readWholeFile("spare.log").find("\n PROGRAM: -- a message longer than what is left on the disk"),
            std::string::npos);
}

}  // namespace
