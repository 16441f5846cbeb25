// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "support/test_support.h"

namespace {

// Checks that a fatal error logs its place and message, runs the registered hooks in order and
// ends with status 1. In the fixture, FatalTrap turns the exit into a FatalExit exception, and the
// hooks leave their numbers in this shared list. The death test has no trap and lets a child
// process really end.
std::vector<int> g_calls;

// Hooks take no argument, so each recorded number needs a function of its own.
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
  // A null hook is accepted and passed over: the recorded calls are just 1 and 2.
  registerExitHook(nullptr);
  registerExitHook(recordHook<2>);
  testing::internal::CaptureStdout();
  try {
    fatalError(42, "src/where.cpp", "Something broke !");
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "Something broke !");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\n PROGRAM: -- ERROR: at src/where.cpp 42 : Something broke ! ");
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- ERROR: at src/where.cpp 42 : Something broke ! "),
            std::string::npos);
}

TEST_F(FatalErrorTest, Only128HooksAreKept) {
  for (int i = 0; i < 127; ++i) registerExitHook(recordHook<0>);
  // The 128th and last hook that fits, after 127 others.
  registerExitHook(recordHook<128>);
  registerExitHook(recordHook<129>);  // ignored
  try {
    FATAL("stop");
  } catch (const FatalExit&) {
  }
  ASSERT_EQ(g_calls.size(), 128u);
  EXPECT_EQ(g_calls.back(), 128);
}

void hookSaysSo() { fprintf(stderr, "exit hook ran\n"); }

TEST(FatalErrorDeathTest, EndsTheProcessWithStatusOneAfterTheMessageAndHooks) {
  // This style runs the test program again for the child, so the hook is registered there and not
  // in the parent's list.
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
