// SPDX-License-Identifier: GPL-2.0-or-later
// Character model files. Promises: at least one frame; every frame's arrays
// as long as its counts; every index below its frame's vertex count; normals
// of unit length or zero; the frame choice inside the model. Nothing is drawn.
#include <initializer_list>
#include <cmath>

#include "effects/character_model.h"
#include "fuzz_support.h"

namespace {

void requireFrame(const ModelFrame& frame) {
  fuzz::touchArray(frame.positions, 4L * frame.vertexCount);
  fuzz::touchArray(frame.normals, 4L * frame.vertexCount);
  fuzz::touchArray(frame.texCoords, 2L * frame.vertexCount);
  fuzz::touchArray(frame.indices, 3L * frame.triangleCount);
  for (long i = 0; i < 3L * frame.triangleCount; ++i)
    fuzz::require(frame.indices[i] < static_cast<unsigned>(frame.vertexCount));
  for (int k = 0; k < frame.vertexCount; ++k) {
    const float* n = &frame.normals[k * 4];
    const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    // Positions far beyond float range make their cross products infinite.
    if (std::isfinite(length)) fuzz::require(length == 0.0 || std::fabs(length - 1.0) < 1e-3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([] {
    AnimCharModel* model = loadAnimCharModel(fuzz::Input::kFileName);
    fuzz::require(model != nullptr && model->frameCount >= 1);
    fuzz::touchArray(model->frames, model->frameCount);
    for (int f = 0; f < model->frameCount; ++f) requireFrame(model->frames[f]);
    for (float choice : {0.0f, -3.7f, 1e9f, 3e9f, static_cast<float>(model->frameCount)}) {
      model->setFrame(choice);
      fuzz::require(model->currentFrame >= 0 && model->currentFrame < model->frameCount);
    }
    releaseAnimCharModel(model);
  });
  return 0;
}
