// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "support/test_support.h"

namespace {

// Checks what a fatal error reports and does before the program ends: the message on stdout and in
// the log, the place in the file being read, the exit hooks and the status. The fixture's trap
// turns the end of the process into a thrown FatalExit, which the cases catch and inspect. Hooks
// take no arguments, so they leave their numbers in this shared list, which the fixture empties.
// The death test runs without the trap, so a child process really ends.
std::vector<int> g_calls;

// Each number makes a separate function, so a hook that takes nothing can still show which one ran
// and when.
template <int N>
void recordHook() {
  g_calls.push_back(N);
}

// Hooks registered by one case are gone before the next.
class FatalErrorTest : public ::testing::Test {
 protected:
  FatalErrorTest() {
    clearExitHooks();
    g_calls.clear();
  }
  ~FatalErrorTest() override { clearExitHooks(); }
  ScratchDir dir;
  FatalTrap trap;
};

TEST_F(FatalErrorTest, LogsRunsHooksInOrderAndEndsWithStatusOne) {
  registerExitHook(recordHook<1>);
  registerExitHook(nullptr);
  registerExitHook(recordHook<2>);
  testing::internal::CaptureStdout();
  try {
    fatalError(42, "src/where.cpp", "Something broke !");
    // Reached only if the fatal error returns, which it must not do even with the trap in place.
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "Something broke !");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\n PROGRAM: -- ERROR: at src/where.cpp 42 : Something broke ! ");
  // The null hook between the two neither stops the run nor leaves a gap.
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- ERROR: at src/where.cpp 42 : Something broke ! "),
            std::string::npos);
}

TEST_F(FatalErrorTest, Only128HooksAreKept) {
  for (int i = 0; i < 127; ++i) registerExitHook(recordHook<0>);
  registerExitHook(recordHook<128>);
  registerExitHook(recordHook<129>);  // ignored
  try {
    FATAL("stop");
  } catch (const FatalExit&) {
  }
  // 127 + 1 hooks fill the table; the size must hold before back() may be called on the list.
  ASSERT_EQ(g_calls.size(), 128u);
  EXPECT_EQ(g_calls.back(), 128);
}

// The throw unwinds the ReadingFile scopes inside the lambda, so each case starts with no file
// open.
std::string messageOf(const std::function<void()>& fail) {
  try {
    fail();
  } catch (const FatalExit& e) {
    return e.message;
  }
  return "(no fatal error)";
}

// The line under the message: the innermost file being read, the line of
// the place given (or of the file's own place), what stands there; a file
// with no lines of its own names the place that named it.
TEST_F(FatalErrorTest, TheFilesBeingReadSayWhere) {
  const char text[] = "{\n  \"a\" \"<1>\"\n  \"b\" \"<2>\"\n}\n";
  const char* b = std::strstr(text, "\"b\"");
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string message;
  } cases[] = {
      {"outside every file", [] { FATAL("Bad value !"); }, "Bad value !"},
      {"outside every file, with a place", [&] { FATAL_AT("Bad value !", b, "key \"b\""); }, "Bad value !"},
      {"a place in the text",
       [&] {
         ReadingFile f("s.txt", text, sizeof text - 1);
         FATAL_AT("Bad value !", b, "key \"b\"");
       },
       "Bad value !\ns.txt, line 3: key \"b\""},
      {"the file's own place and description",
       [&] {
         ReadingFile f("s.txt", text, sizeof text - 1);
         f.setPlace(text, "block \"engine\"");
         FATAL("Null pointer !");
       },
       "Null pointer !\ns.txt, line 1: block \"engine\""},
      {"a file read line by line",
       [] {
         ReadingFile f("timeline.mx");
         f.setLine(4);
         FATAL("Format error !");
       },
       "Format error !\ntimeline.mx, line 4"},
      {"a scene named by a script",
       [&] {
         ReadingFile script("s.txt", text, sizeof text - 1);
         script.setPlace(b, "block \"engine\"");
         ReadingFile scene("hall.3ds");
         FATAL_AT("PLAYER_3DS::Scene have no cameras !", nullptr, "add one");
       },
       "PLAYER_3DS::Scene have no cameras !\nhall.3ds, named in s.txt, line 3 (block \"engine\"): add one"},
      {"a place in an outer file",
       [&] {
         ReadingFile script("s.txt", text, sizeof text - 1);
         ReadingFile scene("hall.3ds");
         FATAL_AT("Bad value !", b, "key \"b\"");
       },
       "Bad value !\ns.txt, line 3: key \"b\""},
      {"a scope that has ended", [] { { ReadingFile f("gone.txt"); } FATAL("Bad value !"); }, "Bad value !"},
  };
  for (const Case& c : cases) EXPECT_EQ(messageOf(c.fail), c.message) << c.what;
  EXPECT_NE(readWholeFile("program.log").find(" : Null pointer !\ns.txt, line 1: block \"engine\" "), std::string::npos)
      << "the log has both lines";
}

// Writes to stderr because a death test matches its pattern against the child's stderr alone.
void hookSaysSo() { fprintf(stderr, "exit hook ran\n"); }

TEST(FatalErrorDeathTest, EndsTheProcessWithStatusOneAfterTheMessageAndHooks) {
  // This style starts the test program anew for the child instead of only forking, which stays
  // reliable when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  EXPECT_EXIT(
      {
        registerExitHook(hookSaysSo);
        FATAL("No way on !");
      },
      ::testing::ExitedWithCode(1), "ERROR: No way on !\nexit hook ran");
}

}  // namespace
