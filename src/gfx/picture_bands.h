// SPDX-License-Identifier: GPL-2.0-or-later
// Where a picture stretched over the whole viewport has any colour. A
// picture that brightens what lies under it (its blend keeps the frame's
// colour where the picture is black) changes nothing where every texel it
// samples is black, and drawing it there is work for nothing: a logo on a
// black ground fading over a full screen leaves half the screen as it is.
#pragma once

#include "gfx/viewport_box.h"

// The picture as uploaded (rgba, textureWidth x textureHeight, row 0 drawn
// at the top of the viewport, repeating at its edges, sampled bilinearly
// without mipmaps) drawn over a viewportWidth x viewportHeight viewport:
// boxes, bands of rows that do not overlap, outside which every sample is
// black (red, green and blue all 0). At most maxBoxes; returns the count,
// 0 when the whole picture is black.
int pictureColourBands(const unsigned char* rgba, int textureWidth, int textureHeight, int viewportWidth,
                       int viewportHeight, ViewportBox* boxes, int maxBoxes);
