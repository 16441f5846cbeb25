// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's figures, loaded with the program's model reader: frame
// counts, a box that fits a standing figure, outward-facing closed meshes,
// feet on the ground in every frame, motion that loops without a jump, and
// the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "demogen/demogen.h"
#include "effects/character_model.h"
#include "support/test_support.h"

namespace {

struct ModelCase {
  const char* path;
  int frames;
  float minTop, maxTop;  // the height range the figure's box must reach
};

constexpr ModelCase kModels[] = {
    {"models/WALKER.MDL", 32, 1.6f, 2.0f},
    {"models/DANCER.MDL", 64, 1.7f, 2.4f},
};

// Six times the signed volume enclosed by a frame's triangles: positive when
// they face outwards.
double signedVolume(const ModelFrame& f) {
  double sum = 0.0;
  for (int t = 0; t < f.triangleCount; ++t) {
    const float* a = &f.positions[f.indices[t * 3] * 4];
    const float* b = &f.positions[f.indices[t * 3 + 1] * 4];
    const float* c = &f.positions[f.indices[t * 3 + 2] * 4];
    sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return sum;
}

// The largest distance any vertex moves from frame a to frame b (same
// topology in every frame).
float largestMove(const ModelFrame& a, const ModelFrame& b) {
  float best = 0.0f;
  for (int v = 0; v < a.vertexCount; ++v) {
    const float* p = &a.positions[v * 4];
    const float* q = &b.positions[v * 4];
    best = std::max(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
  }
  return best;
}

void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.path; }

class DemogenModels : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override { demogen::writeCharacterModels("."); }
  ScratchDir scratch_;
};

TEST_P(DemogenModels, LoadsAsAStandingFigure) {
  const ModelCase& c = GetParam();
  AnimCharModel* model = loadAnimCharModel(c.path);
  ASSERT_EQ(model->frameCount, c.frames);
  float box[6];
  model->boundingBox(box);
  EXPECT_NEAR(box[2], 0.0f, 1e-5f);  // on the ground
  EXPECT_GE(box[5], c.minTop);
  EXPECT_LE(box[5], c.maxTop);
  for (int axis = 0; axis < 2; ++axis) {  // no wider than outstretched arms
    EXPECT_GT(box[axis], -1.0f);
    EXPECT_LT(box[3 + axis], 1.0f);
  }
  releaseAnimCharModel(model);
}

TEST_P(DemogenModels, EveryFrameIsClosedOutwardAndOnTheGround) {
  AnimCharModel* model = loadAnimCharModel(GetParam().path);
  for (int f = 0; f < model->frameCount; ++f) {
    const ModelFrame& frame = model->frames[f];
    ASSERT_EQ(frame.vertexCount, model->frames[0].vertexCount);
    ASSERT_GT(frame.triangleCount, 100);
    EXPECT_GT(signedVolume(frame), 0.0) << "frame " << f;
    float lowest = 1e9f;
    for (int v = 0; v < frame.vertexCount; ++v) {
      lowest = std::min(lowest, frame.positions[v * 4 + 2]);
      const float* n = &frame.normals[v * 4];
      EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-3f) << "frame " << f << " vertex " << v;
      const float* st = &frame.texCoords[v * 2];
      EXPECT_TRUE(st[0] >= 0.0f && st[0] <= 1.0f && st[1] >= 0.0f && st[1] <= 1.0f) << "frame " << f;
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-5f) << "frame " << f;
  }
  releaseAnimCharModel(model);
}

TEST_P(DemogenModels, MotionLoopsWithoutAJump) {
  AnimCharModel* model = loadAnimCharModel(GetParam().path);
  const int n = model->frameCount;
  float largestStep = 0.0f, furthest = 0.0f;
  for (int f = 0; f < n; ++f) {
    largestStep = std::max(largestStep, largestMove(model->frames[f], model->frames[(f + 1) % n]));
    furthest = std::max(furthest, largestMove(model->frames[0], model->frames[f]));
  }
  EXPECT_LT(largestStep, 0.2f);  // at 33 frames a second
  EXPECT_GT(furthest, 0.4f);     // it does move
  // Back from the last frame to the first is a step like its neighbours:
  // neither a jump nor a repeated frame.
  const float wrap = largestMove(model->frames[n - 1], model->frames[0]);
  const float before = largestMove(model->frames[n - 2], model->frames[n - 1]);
  const float after = largestMove(model->frames[0], model->frames[1]);
  EXPECT_LT(wrap, 1.5f * std::max(before, after));
  EXPECT_GT(wrap, 0.5f * std::min(before, after));
  releaseAnimCharModel(model);
}

INSTANTIATE_TEST_SUITE_P(Figures, DemogenModels, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.frames == 32 ? "Walker" : "Dancer"); });

TEST(DemogenModelRuns, SameBytesEveryRun) {
  ScratchDir scratch;
  demogen::makeFolders("a");
  demogen::makeFolders("b");
  demogen::writeCharacterModels("a");
  demogen::writeCharacterModels("b");
  for (const char* name : {"/models/WALKER.MDL", "/models/DANCER.MDL"}) {
    const std::string first = readWholeFile(std::string("a") + name);
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, readWholeFile(std::string("b") + name)) << name;
  }
}

}  // namespace
