// SPDX-License-Identifier: GPL-2.0-or-later
// The overlay: what is drawn over every rendered frame, after the scene and
// before the buffer swap. It depends only on the timeline's frame time and
// on the viewer's input:
//   - frames up to 600: the loader picture, cross-fading into the logo
//     between 450 and 600; 600 to 750: the logo fading out; then nothing;
//   - from frame 1750: the interactive layer: a panel of eleven tune buttons
//     that slides in and out, an exit button, a panel button, the music
//     level bars along the bottom edge and the mouse cursor;
//   - once the viewer asks to leave (Space or the exit button): two end
//     pictures and a fade to black, after which playbackFinished is set.
//
// Screen space: every overlay coordinate is a fraction of the viewport, x
// from 0 (left) to 1 (right), y from 0 (top) to 1 (bottom).
//
// Lifecycle: overlayLoad once at start-up (after the layouts, before the
// music starts) builds every picture as a Material; overlayDraw(time) once
// per rendered frame reads and consumes the input state (g_input) and
// switches tunes through the music player; overlayFree at shutdown. The
// overlay owns its materials. Main thread only. The state it keeps between
// frames is reachable through ui/overlay_state.h.
#pragma once

class Material;

// One tune button; the index in the table is the playlist index.
struct OverlayButton {
  float width, height, x, y;  // screen space
  Material* material;
};

// Builds every overlay picture and converts the button table to screen
// space. A picture that cannot be loaded is fatal (the material's message).
void overlayLoad();
// Draws the overlay for frame `time` (frames at 33 per second) and handles
// the input of this frame.
void overlayDraw(float time);
// What the overlay's pictures of frame `time` leave visible of the frame
// under them: all of it, nothing (an opaque picture over the whole
// viewport) while later frames will show it again, or nothing in this and
// every frame to the run's end (the closing sequence). The frame under a
// covered one need not be drawn, only advanced.
enum class OverlayCover { kNone, kUntilLater, kToTheEnd };
OverlayCover overlayCover(float time);
// Unloads and frees every picture; overlayDraw is fatal afterwards.
void overlayFree();

// ---------------------------------------------------------------- helpers
// A loaded overlay picture: no mipmaps, repeat, the given material alpha.
// logoBlend: the destination is weighted by one minus the source colour
// (the logo brightens what lies under it); stencil: black is cut out;
// colourBlend: brighter pixels more opaque (wins over stencil).
Material* overlayPicture(const char* path, int logoBlend, int stencil, int colourBlend, float alpha);
// Applies `material` for screen-space drawing with depth and culling off.
// setup 1 first restores the driver's default state and sets the
// screen-space projection (y grows downwards). A null material is fatal.
void beginOverlayPicture(Material* material, int setup);
// One textured quad over (x0, y0)-(x1, y1). Nothing when alpha <= 0. Below 1,
// the quad is tinted (alpha, alpha, alpha, 1) with `fade` set (a brightness
// fade, for additive-looking pictures) or (r, g, b, alpha) without; at 1 it
// is drawn in plain white.
void drawOverlayQuad(float x0, float y0, float x1, float y1, float alpha, int fade, float r, float g, float b);
// The 512 music level bars rising from the bottom edge.
void drawLevelBars();
