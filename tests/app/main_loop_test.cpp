// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "app/window_procedure.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Checks the main loop turn by turn and as whole runs, with messages posted by hand in place of a
// user. The fixture registers the window procedure, so a posted key reaches g_input when a turn
// hands it over, while the frame callbacks count in g_frames. These globals outlive a test, so
// SetUp resets them each time.
int g_frames = 0;
void countFrame() { ++g_frames; }
void finishOnThirdFrame() {
  if (++g_frames == 3) playbackFinished = 1;
}

class MainLoopTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  void SetUp() override {
    ASSERT_TRUE(platform::initVideo(true));
    platform::registerWindowProcedure(windowProcedure);
    g_frames = 0;
    playbackFinished = 0;
    g_input = InputState{};
  }
  void TearDown() override { platform::shutdownVideo(); }
  void post(uint32_t code, int key = 0) {
    platform::Message m;
    m.code = code;
    m.key = key;
    platform::postMessage(m);
  }
};

TEST_F(MainLoopTest, OneMessagePerTurnAndFramesOnlyWhenTheQueueIsEmpty) {
  post(platform::kMsgKeyDown, 'A');
  post(platform::kMsgKeyUp, 'A');
  post(platform::kMsgKeyDown, 'B');
  EXPECT_EQ(mainLoopTurn(countFrame), LoopTurn::Message);
  EXPECT_EQ(g_input.lastKey, 'A');
  EXPECT_EQ(mainLoopTurn(countFrame), LoopTurn::Message);
  // The key-up sets lastKey back to 0, so reading 'A', 0, 'B' after successive turns proves that
  // each turn took one message, not the whole queue.
  EXPECT_EQ(g_input.lastKey, 0);
  EXPECT_EQ(mainLoopTurn(countFrame), LoopTurn::Message);
  EXPECT_EQ(g_input.lastKey, 'B');
  EXPECT_EQ(g_frames, 0);
  EXPECT_EQ(mainLoopTurn(countFrame), LoopTurn::Frame);
  EXPECT_EQ(g_frames, 1);
}

TEST_F(MainLoopTest, EscapeEndsTheLoopThroughTheQuitMessage) {
  post(platform::kMsgKeyDown, platform::kVkEscape);
  // The result counts frames: the key and the quit it leads to are handled before any frame, hence
  // 0.
  EXPECT_EQ(runMainLoop(countFrame, -1), 0);
}

TEST_F(MainLoopTest, PlaybackFinishedEndsTheLoopAfterThatFrame) {
  EXPECT_EQ(runMainLoop(finishOnThirdFrame, -1), 3);
  EXPECT_EQ(g_frames, 3);
}

TEST_F(MainLoopTest, FrameLimit) {
  EXPECT_EQ(runMainLoop(countFrame, 4), 4);
  EXPECT_EQ(g_frames, 4);
}

}  // namespace
