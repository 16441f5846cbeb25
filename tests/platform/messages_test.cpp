#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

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
  EXPECT_FALSE(platform::getMessage(&m));
  EXPECT_EQ(m.code, platform::kMsgQuit);
  EXPECT_EQ(m.key, 3);
  EXPECT_FALSE(platform::peekMessage());
}

TEST(MessagesTest, DispatchGoesToTheRegisteredProcedure) {
  platform::registerWindowProcedure(countDispatched);
  platform::dispatchMessage(message(platform::kMsgKeyDown, 5));
  platform::dispatchMessage(message(platform::kMsgKeyDown, 7));
  EXPECT_EQ(g_seen, 12);
}

TEST(MessagesTest, CursorShowsWhileTheDisplayCountIsNotNegative) {
  EXPECT_EQ(platform::showCursor(true), 1);
  EXPECT_EQ(platform::showCursor(false), 0);
  EXPECT_EQ(platform::showCursor(false), -1);
  EXPECT_EQ(platform::showCursor(true), 0);
}

TEST(ClockTest, IsMonotonicMilliseconds) {
  const double a = platform::clockMs();
  const double b = platform::clockMs();
  EXPECT_GE(b, a);
}

}  // namespace
