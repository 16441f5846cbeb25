// SPDX-License-Identifier: GPL-2.0-or-later
// The author's frame line: one line of the bitmap font at the window's
// bottom-left, over everything else, with the last frame's time and what
// was shown ("29.8 MS LAYOUTS/HALL.TXT"). Toggled by a key; off at start;
// not drawn once the closing sequence runs.
#pragma once

void toggleFrameLine();
bool frameLineShown();
// Draws the line when it is shown (and the font exists).
void drawFrameLine(double frameMs, const char* name);
