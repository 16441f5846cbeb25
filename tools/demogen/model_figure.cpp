// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/model_figure.h"

namespace demogen {
namespace {

// Regions of the figures' texture: head, torso and limbs.
constexpr UvRect kHeadUv = {0.0f, 0.0f, 0.5f, 0.5f};
constexpr UvRect kTorsoUv = {0.5f, 0.0f, 1.0f, 0.5f};
constexpr UvRect kLimbUv = {0.0f, 0.5f, 1.0f, 1.0f};
constexpr int kTubeSides = 10;

float sideSign(int side) { return side == 0 ? -1.0f : 1.0f; }

void addLeg(MeshBuilder& mesh, const Body& body, const Pose& pose, const Matrix34& pelvis, int side) {
  const float r = body.limbRadius;
  // The rightmost turn acts first: pitch, then abduction, then the shift to the hip. The sign
  // makes a positive abduction move either leg outwards.
  const Matrix34 hip = pelvis * translation(sideSign(side) * body.hipHalfWidth, 0, 0) *
                       rotationY(-sideSign(side) * pose.hipAbduct[side]) * rotationX(pose.hipPitch[side]);
  mesh.addTube(hip, body.thigh, r, r * 0.72f, kTubeSides, kLimbUv);
  // The knee frame starts at the thigh's far end and inherits its turns. The minus sign bends the
  // shin back.
  const Matrix34 knee = hip * translation(0, 0, -body.thigh) * rotationX(-pose.knee[side]);
  mesh.addTube(knee, body.shin, r * 0.72f, r * 0.52f, kTubeSides, kLimbUv);
  const Matrix34 ankle = knee * translation(0, 0, -body.shin) * rotationX(pose.footPitch[side]);
  // The sole lies 0.08 below the ankle, and the foot reaches further forward (0.17) than back
  // (0.07).
  mesh.addBox(ankle, {0, 0.05f, -0.04f}, {0.05f, 0.12f, 0.04f}, kLimbUv);
}

void addArm(MeshBuilder& mesh, const Body& body, const Pose& pose, const Matrix34& torso, int side) {
  const float r = body.limbRadius * 0.62f;
  const Matrix34 shoulder = torso * translation(sideSign(side) * body.shoulderHalfWidth, 0, body.torsoLength - 0.06f) *
                            rotationY(-sideSign(side) * pose.shoulderAbduct[side]) *
                            rotationX(pose.shoulderPitch[side]);
  mesh.addTube(shoulder, body.upperArm, r, r * 0.82f, kTubeSides, kLimbUv);
  const Matrix34 elbow = shoulder * translation(0, 0, -body.upperArm) * rotationX(pose.elbow[side]);
  mesh.addTube(elbow, body.forearm, r * 0.82f, r * 0.65f, kTubeSides, kLimbUv);
  mesh.addBox(elbow * translation(0, 0, -body.forearm), {0, 0, -0.05f}, {0.028f, 0.045f, 0.05f}, kLimbUv);
}

}  // namespace

// The pose changes only positions: for one body, every frame has the same vertex order and
// triangles.
MeshFrame buildFigure(const Body& body, const Pose& pose) {
  MeshBuilder mesh;
  // The 0.08 is the ankle's height above the sole; the walker gets 0.45 + 0.44 + 0.08 = 0.97.
  const float hipHeight = body.thigh + body.shin + 0.08f;
  const Matrix34 pelvis =
      translation(pose.pelvisSway, 0, hipHeight) * rotationZ(pose.pelvisYaw) * rotationY(pose.pelvisRoll);
  mesh.addBox(pelvis, {0, 0, 0.03f}, {body.hipHalfWidth + 0.06f, body.torsoHalfDepth * 0.9f, 0.09f}, kLimbUv);
  // The skirt hangs from the pelvis, so it does not follow the torso's own turns.
  if (body.skirt) mesh.addTube(pelvis * translation(0, 0, 0.1f), 0.38f, 0.17f, 0.33f, 14, kTorsoUv);
  for (int side = 0; side < 2; ++side) addLeg(mesh, body, pose, pelvis, side);

  const Matrix34 torso = pelvis * translation(0, 0, 0.1f) * rotationZ(pose.torsoYaw) * rotationX(pose.torsoPitch) *
                         rotationY(pose.torsoRoll);
  mesh.addBox(torso, {0, 0, body.torsoLength * 0.5f},
              {body.torsoHalfWidth, body.torsoHalfDepth, body.torsoLength * 0.5f}, kTorsoUv);
  // Tubes grow downwards, so the 0.1 neck starts 0.09 above the torso and sinks 0.01 into it.
  const Matrix34 neck = torso * translation(0, 0, body.torsoLength + 0.09f);
  mesh.addTube(neck, 0.1f, 0.05f, 0.055f, 8, kHeadUv);
  // With the radius shift at the end of the product, the head turns about its lowest point, on the
  // neck.
  const Matrix34 head = neck * rotationX(pose.headPitch) * rotationZ(pose.headYaw) * translation(0, 0, body.headRadius);
  mesh.addSphere(head, body.headRadius, 8, 12, kHeadUv);
  for (int side = 0; side < 2; ++side) addArm(mesh, body, pose, torso, side);

  // Must follow every added part, since it moves only vertices already collected.
  mesh.standOnGround();
  return mesh.frame();
}

}  // namespace demogen
