// SPDX-License-Identifier: GPL-2.0-or-later
// Lens flares: a bright picture at the window position of a world point,
// with a chain of fourteen ghosts strung along the line from the screen
// centre through it.
// Lifecycle: the show creates the one set at start-up (createFlareSet) and
// destroys it at shutdown. Drawing happens after the scene, since the
// visibility test reads the frame's depth buffer; it leaves colour material
// and blending on, depth test off and the last flare material applied.
#pragma once

#include "gfx/material.h"

constexpr int kFlarePictures = 15;

struct FlareSet {
  Material* materials[kFlarePictures];
};

// The set in use; null before createFlareSet and after destroyFlareSet.
extern FlareSet* g_flares;

// Loads the main picture and the fourteen ghosts under "flare/".
void createFlareSet(const char* mainPicture);
void destroyFlareSet();

// Whether `position` projects into the view with the current matrices, and
// the pixel whose depth drawFlareTested reads there; outside the view the
// flare is out of sight whatever the frame holds.
bool flarePointInView(const float* position, int* pixelX, int* pixelY);
// Projects `position` with the current matrices; draws the flare there when
// the point is in view and, with depthTest 1, not behind what the frame
// already holds. Returns 1 when drawn, and then stores the window position
// in screenX/screenY. color is RGBA; angle turns the main picture (radians).
int drawFlareTested(const float* color, const float* position, int addMode, int falloff, float angle,
                    float* screenX, float* screenY, int depthTest);
// Draws at a window position without a test. width/height: the main
// picture's full size in normalised device units, 0 for its usual size.
void drawFlareAt(float x, float y, const float* color, int addMode, int falloff, float angle, float width,
                 float height);
