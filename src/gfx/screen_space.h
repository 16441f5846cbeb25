// SPDX-License-Identifier: GPL-2.0-or-later
// Screen space for pictures drawn over the whole window (the loader, the
// panel): x from 0 (left) to 1 (right), y from 0 (top) to 1 (bottom).
#pragma once

// Sets the projection to that space and the modelview to identity; the
// matrix mode is GL_MODELVIEW afterwards.
void loadScreenSpaceMatrices();
