// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/stat.h>

#include <regex>
#include <string>

#include "core/log.h"
#include "support/test_support.h"

namespace {

// Each case reads its log from the run header on, as a fresh process would.
class LogTest : public ::testing::Test {
 protected:
  LogTest() { restartLog(); }
  ~LogTest() override {
    // The destructor body runs before the scratch folder member is destroyed, so the log's state
    // and place are reset while the folder still exists.
    restartLog();
    setLogPath(nullptr);
  }
  ScratchDir dir;
};

TEST_F(LogTest, HeaderPrecedesTheFirstMessageOnlyAndMessagesAreVerbatim) {
  writeLog("\n PROGRAM: -- first %i", 1);
  writeLog("second%s", "!");
  const std::string log = readWholeFile("program.log");
  EXPECT_EQ(countOccurrences(log, "BEG LOGIN AT"), 1);
  // The pattern has to match the whole file, so it also proves that nothing is added between or
  // after the messages. A day below ten is padded with a space.
  EXPECT_TRUE(std::regex_match(log, std::regex("\n\n\n\n BEG LOGIN AT \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
                                               " \n\n\n PROGRAM: -- first 1second!")))
      << log;
}

TEST_F(LogTest, AppendsBehindWhatIsThere) {
  writeWholeFile("program.log", "earlier run");
  writeLog("\n later");
  const std::string log = readWholeFile("program.log");
  // Searching backwards from position 0 can only match at the very start, so the old text must
  // still come first.
  EXPECT_EQ(log.rfind("earlier run", 0), 0u);
  EXPECT_NE(log.find("\n later"), std::string::npos);
}

TEST_F(LogTest, UnwritableLogDropsMessagesAndTheNextOneGetsTheHeader) {
  // A folder cannot be opened for writing even by root, so the failure does not depend on who runs
  // the tests.
  mkdir("program.log", 0700);  // a folder where the file should be
  writeLog("\n lost");
  rmdir("program.log");
  writeLog("\n kept");
  const std::string log = readWholeFile("program.log");
  // The failed attempt must not count as the one that wrote the header.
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
  // A refused path leaves the previous one in force.
  EXPECT_EQ(logPath(), moved);
  ASSERT_TRUE(setLogPath(nullptr));
  EXPECT_STREQ(logPath(), "program.log");
  writeLog("\n PROGRAM: -- back home");
  EXPECT_NE(readWholeFile("program.log").find("back home"), std::string::npos);
  EXPECT_EQ(readWholeFile(moved).find("back home"), std::string::npos);
}

}  // namespace
