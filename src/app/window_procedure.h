// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's procedure: keys and mouse messages become the input
// state the overlay reads, Escape and a closed window end the main loop,
// and a right-button drag moves a window that does not cover the screen.
#pragma once

#include "platform/platform.h"

void windowProcedure(const platform::Message& message);

// Where a window dragged to (x, y) ends up: inside the desktop, the
// top-left corner winning when the window is larger than the desktop.
platform::Point clampToDesktop(int x, int y, int width, int height, const platform::Rect& desktop);

// Forgets a drag in progress (a new window, a test).
void resetWindowDrag();
