// SPDX-License-Identifier: GPL-2.0-or-later
// The jointed figure of the character models: a body (proportions) posed by
// joint angles and built into one mesh frame of boxes, tubes and a sphere.
//
// The figure stands on z = 0 (Z up), faces +y, about 1.8 units tall; its
// right side is +x. Angles are in radians: a positive pitch swings a limb
// forward (towards +y), a positive knee bends the shin back, a positive
// abduction lifts a limb sideways away from the body. Side 0 is the left
// (-x), side 1 the right.
#pragma once

#include "demogen/model_mesh.h"

namespace demogen {

struct Body {
  float hipHalfWidth, thigh, shin;
  float torsoLength, torsoHalfWidth, torsoHalfDepth;
  float shoulderHalfWidth, upperArm, forearm;
  float headRadius;
  float limbRadius;  // the thigh's radius at the hip; the other limbs scale from it
  bool skirt;        // a flared skirt from the waist
};

struct Pose {
  float pelvisSway;  // sideways shift of the pelvis (x)
  float pelvisYaw, pelvisRoll;
  float torsoPitch, torsoYaw, torsoRoll;
  float headPitch, headYaw;
  float hipPitch[2], hipAbduct[2], knee[2], footPitch[2];
  float shoulderPitch[2], shoulderAbduct[2], elbow[2];
};

// One frame: the posed body, lowered or raised so that its lowest point
// touches z = 0.
MeshFrame buildFigure(const Body& body, const Pose& pose);

// The walker's body and one step cycle: phase 0..1 is one full stride of
// both legs, walking on the spot.
Body walkerBody();
Pose walkPose(float phase);
// The dancer's body and one loop of her dance (phase 0..1).
Body dancerBody();
Pose dancePose(float phase);

}  // namespace demogen
