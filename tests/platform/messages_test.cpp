// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Pins down the message queue, the dispatch to a window procedure, the cursor's display count and
// the millisecond clock. Tests build messages with one helper, then either post them and take them
// back or dispatch them to a procedure that adds up their keys. The queue outlives a single call,
// so its test first requires it to be empty and drains it again by the end.
platform::Message message(uint32_t code, int key = 0) {
  platform::Message m;
  m.code = code;
  m.key = key;
  return m;
}

int g_seen = 0;
void countDispatched(const platform::Message& m) { g_seen += m.key; }

TEST(MessagesTest, QueueIsFirstInFirstOutAndQuitEndsIt) {
  ASSERT_FALSE(platform::peekMessage());
  platform::postMessage(message(platform::kMsgKeyDown, 'A'));
  platform::postMessage(message(platform::kMsgKeyUp, 'A'));
  platform::postQuitMessage(3);
  platform::Message m;
  EXPECT_TRUE(platform::peekMessage());
  EXPECT_TRUE(platform::peekMessage());  // peeking takes nothing
  ASSERT_TRUE(platform::getMessage(&m));
  EXPECT_EQ(m.code, platform::kMsgKeyDown);
  ASSERT_TRUE(platform::getMessage(&m));
  EXPECT_EQ(m.code, platform::kMsgKeyUp);
  // The quit message makes getMessage return false but is still copied out, with the exit code 3
  // in `key`.
  EXPECT_FALSE(platform::getMessage(&m));
  EXPECT_EQ(m.code, platform::kMsgQuit);
  EXPECT_EQ(m.key, 3);
  EXPECT_FALSE(platform::peekMessage());
}

TEST(MessagesTest, DispatchGoesToTheRegisteredProcedure) {
  ProcessStateGuard state;
  platform::registerWindowProcedure(countDispatched);
  platform::dispatchMessage(message(platform::kMsgKeyDown, 5));
  platform::dispatchMessage(message(platform::kMsgKeyDown, 7));
  EXPECT_EQ(g_seen, 12);
}

// The count starts at 0 and every call returns the new value; the steps 1, 0, -1, 0 leave it where
// it began.
TEST(MessagesTest, CursorShowsWhileTheDisplayCountIsNotNegative) {
  EXPECT_EQ(platform::showCursor(true), 1);
  EXPECT_EQ(platform::showCursor(false), 0);
  EXPECT_EQ(platform::showCursor(false), -1);
  EXPECT_EQ(platform::showCursor(true), 0);
}

// A sleep of 50 ms reads as at least 50 ms: a clock standing still or
// counting seconds fails; only the lower bound is asserted, so a busy
// machine cannot fail it.
TEST(ClockTest, IsMonotonicMilliseconds) {
  const double a = platform::clockMs();
  const double b = platform::clockMs();
  EXPECT_GE(b, a);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(platform::clockMs() - b, 49.0);
}

}  // namespace
