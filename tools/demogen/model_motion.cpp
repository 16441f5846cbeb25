// SPDX-License-Identifier: GPL-2.0-or-later
// The two figures' bodies and motions. Every joint follows sines of the
// loop's phase with whole-number frequencies, so the last frame leads
// smoothly back into the first.
#include <cmath>

#include "demogen/model_figure.h"

namespace demogen {
namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kPi = 3.14159265f;

float positive(float v) { return v > 0.0f ? v : 0.0f; }

}  // namespace

Body walkerBody() { return Body{0.1f, 0.45f, 0.44f, 0.55f, 0.2f, 0.11f, 0.25f, 0.3f, 0.27f, 0.12f, 0.085f, false}; }

Pose walkPose(float phase) {
  const float p = kTwoPi * phase;
  Pose pose{};
  pose.pelvisYaw = -0.12f * std::sin(p);
  pose.pelvisRoll = 0.04f * std::sin(p);
  pose.torsoPitch = 0.06f;
  pose.torsoYaw = 0.22f * std::sin(p);  // the shoulders turn against the hips
  pose.headPitch = -0.05f;
  for (int side = 0; side < 2; ++side) {
    const float ps = p + kPi * static_cast<float>(side);  // the right leg half a stride behind
    pose.hipPitch[side] = 0.45f * std::sin(ps);
    // The knee bends most as the leg swings through under the body.
    pose.knee[side] = 0.1f + 0.8f * std::pow(positive(std::cos(ps)), 1.5f);
    pose.footPitch[side] = 0.7f * (pose.knee[side] - pose.hipPitch[side]);
    pose.hipAbduct[side] = 0.03f;
    pose.shoulderPitch[side] = -0.4f * std::sin(ps);  // each arm swings with the other leg
    pose.shoulderAbduct[side] = 0.08f;
    pose.elbow[side] = 0.25f + 0.35f * positive(-std::sin(ps));
  }
  return pose;
}

Body dancerBody() { return Body{0.09f, 0.44f, 0.43f, 0.5f, 0.17f, 0.1f, 0.22f, 0.28f, 0.26f, 0.115f, 0.075f, true}; }

Pose dancePose(float phase) {
  const float p = kTwoPi * phase;
  const float beat = 4.0f * p;  // four bounces a loop
  Pose pose{};
  pose.pelvisSway = 0.08f * std::sin(2.0f * p);
  pose.pelvisRoll = 0.12f * std::sin(2.0f * p);
  pose.pelvisYaw = 0.3f * std::sin(p);
  pose.torsoRoll = -0.1f * std::sin(2.0f * p);
  pose.torsoPitch = 0.05f * std::sin(beat);
  pose.headYaw = 0.3f * std::sin(p + 0.8f);
  pose.headPitch = 0.15f * std::sin(beat);
  const float bend = 0.25f + 0.2f * (1.0f - std::cos(beat)) * 0.5f;
  for (int side = 0; side < 2; ++side) {
    pose.knee[side] = bend;
    pose.hipPitch[side] = bend * 0.5f;  // a squat: the feet stay under the hips
    pose.footPitch[side] = bend * 0.5f;
    pose.hipAbduct[side] = 0.12f;
    pose.shoulderAbduct[side] = 0.5f + 0.2f * std::sin(beat + static_cast<float>(side));
    pose.elbow[side] = 0.6f + 0.3f * std::sin(beat + 1.0f);
  }
  pose.shoulderPitch[0] = 2.6f + 0.4f * std::sin(2.0f * p);        // the left arm high
  pose.shoulderPitch[1] = 1.2f + 0.9f * std::sin(2.0f * p + kPi);  // the right arm sweeping
  return pose;
}

}  // namespace demogen
