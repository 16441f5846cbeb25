// SPDX-License-Identifier: GPL-2.0-or-later
// Where on the screen a receiver can be darkened. The shadow pass draws
// every receiver a second time, and most of those fragments stay lit: on a
// large floor the emitter sees the floor itself, and a small object is
// seldom deeper than the pass's bias. The depth map read back from the
// emitter says which texels hold something near enough the emitter to
// darken the receiver where it passes them; only fragments that sample
// such a texel can be darkened. Those texels, cell by cell, carried along
// the emitter's rays to where the receiver can be (its plane, or for any
// other shape the slab between its nearest and farthest depth) and
// projected through the camera, give screen boxes outside which the pass
// leaves every pixel as it is, so scissoring it there changes nothing in
// the picture.
#pragma once

#include "math/math.h"
#include "scene/screen_tiles.h"

// A flat mesh's plane in its object space: a point and two directions in
// the plane, all three taken from the mesh's own vertices.
struct ReceiverPlane {
  Vector3 origin, u, v;
};

// True when every vertex (x, y, z, w per vertex) lies in one plane, within
// a hundred-thousandth of the mesh's size; fills `plane`. Fewer than three
// vertices, or all on one line, are not a plane.
bool findMeshPlane(const float* vertices, int vertexCount, ReceiverPlane* plane);

// The depth map as read back from the emitter's depth buffer.
struct ShadowMapDepths {
  const void* depths;  // side x side values, bottom row first
  int bytesPerDepth;   // 1 (the 8-bit form) or 2 (the 16-bit form)
  int side;            // the read square's side, in texels
  int frame;           // texels between the map's edge and the read square
  float alphaBias;     // as the shadow pass compares, 0..1
};

// A receiver: its box in object space, its plane when it is flat (else
// null), and the matrices from its object space to the emitter's and the
// camera's clip space. The emitter's viewport is the map (frame + side +
// frame texels square), the camera's viewportWidth x viewportHeight.
struct ShadowReceiver {
  Vector3 boxMin, boxMax;
  const ReceiverPlane* plane;
  Matrix4 toEmitter, toCamera;
  int viewportWidth, viewportHeight;
};

enum class ShadowReach {
  kAnywhere,  // no bound could be found: draw the receiver whole
  kNowhere,   // no fragment of the receiver can be darkened
  kInBoxes,   // only fragments inside the boxes can be
};

// With kInBoxes, `boxes` holds *boxCount (1 to maxBoxes) boxes that do not
// overlap, so that drawing the receiver once in each darkens no pixel
// twice.
ShadowReach shadowReach(const ShadowMapDepths& map, const ShadowReceiver& receiver, ViewportBox* boxes, int maxBoxes,
                        int* boxCount);
