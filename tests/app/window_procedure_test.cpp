// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_procedure.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

using platform::Message;

// The window procedure works on globals: the input state, the settings, the main window and the
// drag in progress. SetUp resets them all, so a test may stop in the middle of a drag or with a
// key held down without affecting the next.
class WindowProcedureTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  void SetUp() override {
    ASSERT_TRUE(platform::initVideo(true));
    g_input = InputState{};
    g_settings = Settings{};
    g_settings.videoWidth = 320;
    g_settings.videoHeight = 240;
    g_settings.forceVideoMode = 0;
    resetWindowDrag();
    mainWindow = platform::createWindow("Vexmont Windows", 0, 0, 320, 240, false);
    ASSERT_NE(mainWindow, nullptr);
    desktop = platform::desktopRect();
    // The desktop must be larger than the window, or the drag tests would have no room to move it.
    ASSERT_GT(desktop.right, 320);
    ASSERT_GT(desktop.bottom, 240);
  }
  void TearDown() override {
    platform::destroyWindow(mainWindow);
    mainWindow = nullptr;
    platform::shutdownVideo();
  }

  // Sends a message the way the main loop does: queued, taken, dispatched.
  void deliver(uint32_t code, int x = 0, int y = 0, int keyState = 0, int key = 0) {
    Message m;
    m.code = code;
    m.x = x;
    m.y = y;
    m.keyState = keyState;
    m.key = key;
    platform::postMessage(m);
    Message taken;
    // getMessage returns false when it takes a quit message, so a quit left in the queue by an
    // earlier step fails here. The assertion leaves only this helper, and the calling test goes
    // on.
    ASSERT_TRUE(platform::getMessage(&taken));
    windowProcedure(taken);
  }
  // A mouse message for a cursor at a screen position.
  void atScreen(uint32_t code, int screenX, int screenY, int keyState) {
    // Mouse messages carry positions relative to the window, and the window moves during a drag,
    // so its origin is read again for each message. With the window at 100,50, a cursor at 60,30
    // is sent as -40,-20.
    const platform::Point origin = platform::windowPos(mainWindow);
    deliver(code, screenX - origin.x, screenY - origin.y, keyState);
  }
  // Peeks first, so that getMessage is not called on an empty queue. The message is taken off
  // whatever it is: a quit is used up by asking, and any other message is lost.
  bool quitPosted() {
    Message m;
    return platform::peekMessage() && !platform::getMessage(&m);
  }

  platform::Rect desktop;
};

struct ButtonCase {
  int flags;
  int stored;
};

class ButtonRuleTest : public WindowProcedureTest, public ::testing::WithParamInterface<ButtonCase> {};

// Left alone or right alone becomes a click code. Every other combination in the table is stored
// as its raw bits, so left with right gives 3 and left with Shift gives 5. The middle button alone
// also stays raw.
TEST_P(ButtonRuleTest, MovesStoreClickCodesForLoneButtonsAndRawFlagsOtherwise) {
  deliver(platform::kMsgMouseMove, 30, 40, GetParam().flags);
  EXPECT_EQ(g_input.mouseButtons, GetParam().stored);
  EXPECT_EQ(g_input.mouseX, 30);
  EXPECT_EQ(g_input.mouseY, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ButtonRuleTest,
    ::testing::Values(ButtonCase{0, 0}, ButtonCase{platform::kMkLButton, kClickLeft},
                      ButtonCase{platform::kMkRButton, kClickRight},
                      ButtonCase{platform::kMkLButton | platform::kMkRButton, 3},
                      ButtonCase{platform::kMkLButton | platform::kMkShift, 5},
                      ButtonCase{platform::kMkRButton | platform::kMkControl, 10},
                      ButtonCase{platform::kMkMButton, 0x10}));

// The presses at 50,60 and 52,62 and the left release at 51,61 leave the position at 5,6 from the
// last move. Of the button messages here, only the right release stores its own position.
TEST_F(WindowProcedureTest, ClicksKeepThePositionAndRightReleaseMovesIt) {
  deliver(platform::kMsgMouseMove, 5, 6, 0);
  deliver(platform::kMsgLButtonDown, 50, 60, platform::kMkLButton);
  EXPECT_EQ(g_input.mouseButtons, kClickLeft);
  deliver(platform::kMsgLButtonUp, 51, 61, 0);
  deliver(platform::kMsgRButtonDown, 52, 62, platform::kMkRButton);
  EXPECT_EQ(g_input.mouseButtons, kClickRight);
  EXPECT_EQ(g_input.mouseX, 5);
  EXPECT_EQ(g_input.mouseY, 6);
  deliver(platform::kMsgRButtonUp, 70, 80, 0);
  EXPECT_EQ(g_input.mouseX, 70);
  EXPECT_EQ(g_input.mouseY, 80);
  EXPECT_EQ(g_input.mouseButtons, 0);
}

// A cursor left of or above the window does not give negative values: -1 is kept as its low 16
// bits, 65535, and -2 as 65534.
TEST_F(WindowProcedureTest, PositionsAreUnsigned16BitHalves) {
  deliver(platform::kMsgMouseMove, -1, -2, 0);
  EXPECT_EQ(g_input.mouseX, 65535);
  EXPECT_EQ(g_input.mouseY, 65534);
}

TEST_F(WindowProcedureTest, KeysAndQuit) {
  deliver(platform::kMsgKeyDown, 0, 0, 0, 'A');
  EXPECT_EQ(g_input.lastKey, 'A');
  EXPECT_FALSE(quitPosted());
  deliver(platform::kMsgKeyUp, 0, 0, 0, 'A');
  EXPECT_EQ(g_input.lastKey, 0);
  deliver(platform::kMsgKeyDown, 0, 0, 0, platform::kVkEscape);
  EXPECT_EQ(g_input.lastKey, platform::kVkEscape);
  // Asking also removes the quit from the queue. Without that, the next deliver would take it in
  // place of its own message.
  EXPECT_TRUE(quitPosted());
  deliver(platform::kMsgDestroy);
  EXPECT_TRUE(quitPosted());
}

TEST_F(WindowProcedureTest, RightDragMovesTheWindowWithTheCursor) {
  atScreen(platform::kMsgRButtonDown, 10, 10, platform::kMkRButton);
  atScreen(platform::kMsgMouseMove, 110, 60, platform::kMkRButton);
  EXPECT_EQ(platform::windowPos(mainWindow).x, 100);
  EXPECT_EQ(platform::windowPos(mainWindow).y, 50);
  // The move is measured from where the drag began, not added to the last step: the cursor is now
  // 50,20 from its starting point of 10,10, and so is the window from its own.
  atScreen(platform::kMsgMouseMove, 60, 30, platform::kMkRButton);
  EXPECT_EQ(platform::windowPos(mainWindow).x, 50);
  EXPECT_EQ(platform::windowPos(mainWindow).y, 20);
  atScreen(platform::kMsgRButtonUp, 60, 30, 0);
  // A new drag starts from where the last one left the window.
  atScreen(platform::kMsgRButtonDown, 0, 0, platform::kMkRButton);
  atScreen(platform::kMsgMouseMove, 5, 5, platform::kMkRButton);
  // The window was left at 50,20 and the cursor moved by 5,5. The drag began with the cursor
  // outside the window, which makes no difference to the sum.
  EXPECT_EQ(platform::windowPos(mainWindow).x, 55);
  EXPECT_EQ(platform::windowPos(mainWindow).y, 25);
}

TEST_F(WindowProcedureTest, DraggedWindowStaysOnTheDesktop) {
  atScreen(platform::kMsgRButtonDown, 10, 10, platform::kMkRButton);
  atScreen(platform::kMsgMouseMove, 10 + desktop.right * 2, 10 + desktop.bottom * 2, platform::kMkRButton);
  EXPECT_EQ(platform::windowPos(mainWindow).x, desktop.right - 320);
  EXPECT_EQ(platform::windowPos(mainWindow).y, desktop.bottom - 240);
  // This is still the same drag, so being held at the far corner must not stop the window from
  // following the cursor back.
  atScreen(platform::kMsgMouseMove, -5000, -5000, platform::kMkRButton);
  EXPECT_EQ(platform::windowPos(mainWindow).x, 0);
  EXPECT_EQ(platform::windowPos(mainWindow).y, 0);
}

TEST_F(WindowProcedureTest, ForcedModeNeverMovesTheWindow) {
  g_settings.forceVideoMode = 1;
  atScreen(platform::kMsgRButtonDown, 10, 10, platform::kMkRButton);
  atScreen(platform::kMsgMouseMove, 200, 100, platform::kMkRButton);
  EXPECT_EQ(platform::windowPos(mainWindow).x, 0);
  EXPECT_EQ(platform::windowPos(mainWindow).y, 0);
  // The button is still recorded, so only the window's movement is switched off.
  EXPECT_EQ(g_input.mouseButtons, kClickRight);
}

TEST(ClampToDesktopTest, TopLeftWinsWhenTheWindowIsLargerThanTheDesktop) {
  const platform::Rect desktop{0, 0, 800, 600};
  struct Case {
    int x, y, w, h, wantX, wantY;
  };
  // The far edge limits first and zero last: x 700 becomes 800 - 320 = 480, while a window 1024
  // wide would get 800 - 1024 = -224 and is raised to 0. The last case sits exactly on the limit
  // and stays.
  const Case cases[] = {
      {10, 20, 320, 240, 10, 20},   {700, 500, 320, 240, 480, 360}, {-10, -20, 320, 240, 0, 0},
      {100, 100, 1024, 768, 0, 0}, {480, 360, 320, 240, 480, 360},
  };
  for (const Case& c : cases) {
    const platform::Point p = clampToDesktop(c.x, c.y, c.w, c.h, desktop);
    EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
  }
}

}  // namespace
