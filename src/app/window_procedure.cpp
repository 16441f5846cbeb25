// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_procedure.h"

#include "core/settings.h"
#include "ui/frame_line.h"

namespace {

struct DragState {
  int dragging = 0;
  int windowX = 0, windowY = 0;  // where the last drag left the window
  platform::Point startCursor;   // screen position of the cursor when the drag began
  platform::Point startWindow;   // windowX, windowY when the drag began
};

// windowX and windowY outlast a drag, since the next one takes its starting window position from
// them.
DragState g_drag;

// Works from the drag's starting points, not from the last step, so clamping at an edge leaves no
// error behind: window 100, cursor 500 at the start and 530 now give x = 130.
void moveDraggedWindow() {
  const platform::Point cursor = platform::cursorScreenPos();
  int x = g_drag.startWindow.x + cursor.x - g_drag.startCursor.x;
  int y = g_drag.startWindow.y + cursor.y - g_drag.startCursor.y;
  if (g_settings.forceVideoMode == 1) return;  // a full-screen window stays put
  const platform::Point p =
      clampToDesktop(x, y, g_settings.videoWidth, g_settings.videoHeight, platform::desktopRect());
  g_drag.windowX = p.x;
  g_drag.windowY = p.y;
  if (mainWindow != nullptr)
    platform::setWindowPos(mainWindow, p.x, p.y, g_settings.videoWidth, g_settings.videoHeight, false);
}

// Compares the whole key state, not single bits, so a button held together with anything else
// matches neither case and is stored as it came. A drag in progress keeps its starting points.
void applyButtonRule(int keyState) {
  g_input.mouseButtons = keyState;
  if (keyState == platform::kMkRButton) {
    if (g_drag.dragging == 0) {
      g_drag.startWindow = platform::Point{g_drag.windowX, g_drag.windowY};
      g_drag.dragging = 1;
      platform::captureMouse(mainWindow);
      g_drag.startCursor = platform::cursorScreenPos();
    }
    g_input.mouseButtons = kClickRight;
  } else if (keyState == platform::kMkLButton) {
    g_input.mouseButtons = kClickLeft;
  }
}

void onMouseMove(const platform::Message& message) {
  // The position travels as two unsigned 16-bit halves.
  g_input.mouseY = message.y & 0xFFFF;
  g_input.mouseX = message.x & 0xFFFF;
  // Moves before the button rule runs, so the message that starts a drag only records the starting
  // points.
  if (g_drag.dragging) moveDraggedWindow();
  applyButtonRule(message.keyState);
}

}  // namespace

platform::Point clampToDesktop(int x, int y, int width, int height, const platform::Rect& desktop) {
  // The right and bottom limits come first so that the zero limits have the last word: width 2000
  // on a desktop 1920 wide turns x = 50 into -80, then into 0.
  if (x + width > desktop.right) x = desktop.right - width;
  if (y + height > desktop.bottom) y = desktop.bottom - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return platform::Point{x, y};
}

void resetWindowDrag() { g_drag = DragState{}; }

void windowProcedure(const platform::Message& message) {
  switch (message.code) {
    case platform::kMsgDestroy:
      platform::postQuitMessage(0);
      break;
    case platform::kMsgKeyDown:
      g_input.lastKey = message.key;
      // Key-up clears lastKey but leaves this, so a press and release between two reads still
      // shows here.
      g_input.pressedKey = message.key;
      if (message.key == platform::kVkEscape) platform::postQuitMessage(0);
      if (message.key == platform::kVkF11) toggleFrameLine();
      break;
    case platform::kMsgKeyUp:
      g_input.lastKey = 0;
      break;
    case platform::kMsgMouseMove:
      onMouseMove(message);
      break;
    case platform::kMsgRButtonUp:
      if (g_drag.dragging) platform::releaseMouseCapture();
      // Cleared before the call below, so the release updates position and buttons without moving
      // the window.
      g_drag.dragging = 0;
      onMouseMove(message);
      break;
    case platform::kMsgLButtonDown:
    case platform::kMsgRButtonDown:
      applyButtonRule(message.keyState);
      if (g_input.mouseButtons == kClickLeft || g_input.mouseButtons == kClickRight)
        g_input.pressedClick = g_input.mouseButtons;
      break;
    case platform::kMsgLButtonUp:
      applyButtonRule(message.keyState);
      break;
    default:
      break;
  }
}
