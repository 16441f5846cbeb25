// SPDX-License-Identifier: GPL-2.0-or-later
// The animated figures' model files: every frame a complete mesh of the
// posed figure (see model_figure.h), looping.
//   models/WALKER.MDL  32 frames: a figure walking on the spot, one stride
//   models/DANCER.MDL  64 frames: a figure in a skirt dancing, arms up, four
//                      bounces a loop
#include <vector>

#include "demogen/demogen.h"
#include "demogen/model_figure.h"

namespace demogen {
namespace {

constexpr int kWalkerFrames = 32;
constexpr int kDancerFrames = 64;

void writeModel(const std::string& path, const Body& body, Pose (*poseAt)(float), int frameCount) {
  std::vector<MeshFrame> frames;
  for (int f = 0; f < frameCount; ++f)
    frames.push_back(buildFigure(body, poseAt(static_cast<float>(f) / static_cast<float>(frameCount))));
  const std::vector<uint8_t> bytes = modelFileBytes(frames);
  writeFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace

void writeCharacterModels(const std::string& root) {
  writeModel(root + "/models/WALKER.MDL", walkerBody(), walkPose, kWalkerFrames);
  writeModel(root + "/models/DANCER.MDL", dancerBody(), dancePose, kDancerFrames);
}

}  // namespace demogen
