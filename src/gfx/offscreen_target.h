// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing the show into a picture of any size instead of the window, and
// reading its frames back for a video file.
//
// The target is a framebuffer object with a colour and a depth-stencil
// renderbuffer; while it exists every frame is drawn into it (the driver's
// viewport size becomes the target's). Reads go through two pixel-buffer
// objects in turn: a frame's read is started when it is done and collected
// one frame later, so the copy out of the GL overlaps the next frame's
// drawing where the driver can.
// Lifecycle: created after the driver, used once per frame, destroyed before
// the driver shuts down. Main thread, with the driver's context current.
#pragma once

struct OffscreenTarget;

// The largest width and height this GL can draw offscreen (its largest
// renderbuffer, limited by its largest viewport); 0 when it has no
// framebuffer objects.
int largestOffscreenSize();

// Makes a width x height target and draws into it from now on; null, with
// a one-line reason in `why`, when the GL cannot.
OffscreenTarget* createOffscreenTarget(int width, int height, const char** why);
// Draws into the window again and frees the target.
void destroyOffscreenTarget(OffscreenTarget* target);

// Starts reading the frame just drawn and returns the pixels of the frame
// before it (null on the first call): RGBA, 4 bytes a pixel, rows bottom-up
// without padding. They stay valid until the next call.
const unsigned char* readOffscreenFrame(OffscreenTarget* target);
// Drawing that reaches fewer pixels, for bringing a show forward at a
// fraction of a frame's cost, its state and all. kDepthOnly draws the
// depth (and stencil) as usual but no colour, for frames whose depth is
// read back; kNothing throws primitives and clears away once their
// vertices are done (the GL's rasterizer discard). No frame read may be
// started meanwhile. False when this GL cannot (kNothing before 3.0); the
// frames are then drawn as usual.
enum class OffscreenDrawing { kAll, kDepthOnly, kNothing };
bool setOffscreenDrawing(OffscreenTarget* target, OffscreenDrawing drawing);
// The pixels of the last frame whose read was started (null when none is
// pending); the end of a run collects its last frame with this.
const unsigned char* collectLastOffscreenFrame(OffscreenTarget* target);
