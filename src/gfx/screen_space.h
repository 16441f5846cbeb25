// SPDX-License-Identifier: GPL-2.0-or-later
// Screen space for pictures drawn over the whole window (the loader, the
// panel): x from 0 (left) to 1 (right), y from 0 (top) to 1 (bottom).
#pragma once

#include "gfx/viewport_box.h"

// Sets the projection to that space and the modelview to identity; the
// matrix mode is GL_MODELVIEW afterwards.
void loadScreenSpaceMatrices();

// Where a picture made for the 4:3 frame (the loader, the logo) goes in a
// width x height viewport keeping its shape: the whole viewport at 4:3, a
// centred box with bars at the sides in a wider one, above and below in a
// taller one. Whole pixels, from the bottom left.
ViewportBox pictureBox(int width, int height);
