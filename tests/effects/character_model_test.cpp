// SPDX-License-Identifier: GPL-2.0-or-later
// Character model files written by the tests: the reader's checks with their
// messages, the converted frames with their normals, the box over all frames
// and the frame choice.
#include "effects/character_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "support/test_support.h"

namespace {

// Builds model files in memory, damages some of them, and compares what the loader makes of them
// with values worked out by hand. A file is a header with the magic and frame count, then for each
// frame its two counts, positions, texture coordinates and triangle indices. The fixture writes
// the bytes to a scratch folder and loads them from there. Some cases also compare the allocation
// tracker's figure with the one before the load; failing loads are caught as FatalExit through a
// trap.
constexpr uint32_t kMagic = 7485768;  // 'H' '9' 'r' 0

// One frame as the file stores it: three floats a vertex in xyz, two in st, three indices a
// triangle, counted from 0 within this frame.
struct FrameData {
  std::vector<float> xyz;
  std::vector<float> st;
  std::vector<uint32_t> triangles;
};

void putU32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }
void putFloats(std::string* out, const std::vector<float>& v) {
  out->append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
}

// A frame block; the counts come from the arrays unless given.
std::string frameBytes(const FrameData& f, int64_t vertices = -1, int64_t triangles = -1) {
  std::string out;
  // The counts are 64-bit so that 0xFFFFFFFF can be passed as a false count; in 32 bits it would
  // turn into the -1 that means "take it from the arrays".
  putU32(&out, static_cast<uint32_t>(vertices >= 0 ? vertices : static_cast<int64_t>(f.xyz.size() / 3)));
  putU32(&out, static_cast<uint32_t>(triangles >= 0 ? triangles : static_cast<int64_t>(f.triangles.size() / 3)));
  putFloats(&out, f.xyz);
  putFloats(&out, f.st);
  for (uint32_t i : f.triangles) putU32(&out, i);
  return out;
}

// The frame count is taken as given, so it can disagree with the frames that follow.
std::string header(uint32_t frames, uint32_t magic = kMagic) {
  std::string out;
  putU32(&out, magic);
  putU32(&out, frames);
  return out;
}

std::string modelBytes(const std::vector<FrameData>& frames) {
  std::string out = header(static_cast<uint32_t>(frames.size()));
  for (const FrameData& f : frames) out += frameBytes(f);
  return out;
}

// A triangle in the z = 0 plane, counter-clockwise seen from +z, plus a
// vertex no triangle uses.
FrameData triangleFrame() {
  return {{0, 0, 0, 2, 0, 0, 0, 2, 0, 5, 5, 5}, {0, 0, 1, 0, 0, 1, 0.5f, 0.5f}, {0, 1, 2}};
}

// A unit square far away, split into two triangles facing +x.
FrameData squareFrame() {
  return {{10, -1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1}, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}};
}

class ModelTest : public ::testing::Test {
 protected:
  AnimCharModel* load(const std::string& bytes) {
    writeWholeFile("m.mdl", bytes);
    return loadAnimCharModel("m.mdl");
  }
  ScratchDir dir;
  // Taken anew for each case, so that blocks a fatal error left behind in an earlier one do not
  // count here.
  int baseline = memoryWasted();
};

TEST_F(ModelTest, FramesOfDifferentSizesLoadWithNormalsAndOneBoxOverAll) {
  AnimCharModel* model = load(modelBytes({triangleFrame(), squareFrame()}));
  ASSERT_EQ(model->frameCount, 2);
  EXPECT_EQ(model->currentFrame, 0);
  const ModelFrame& a = model->frames[0];
  const ModelFrame& b = model->frames[1];
  EXPECT_EQ(a.vertexCount, 4);
  EXPECT_EQ(a.triangleCount, 1);
  EXPECT_EQ(b.vertexCount, 4);
  EXPECT_EQ(b.triangleCount, 2);
  // Positions gain a fourth component of 1 and normals one of 0, so vertex k starts at index 4 *
  // k.
  const float positions[16] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 2, 0, 1, 5, 5, 5, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.positions[i], positions[i]) << i;
  const float normals[16] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};  // the unused vertex: zero
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.normals[i], normals[i]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.texCoords[i], triangleFrame().st[i]);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(b.normals[k * 4], 1.0f);
    EXPECT_EQ(b.normals[k * 4 + 3], 0.0f);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.indices[i], squareFrame().triangles[i]);
  float box[6];
  model->boundingBox(box);
  // Smallest x, y, z, then largest. The triangle frame gives the 0 and, through its unused vertex,
  // both 5s; the square gives both -1s and the 10.
  const float expected[6] = {0, -1, -1, 10, 5, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expected[i]) << i;
  releaseAnimCharModel(model);
  EXPECT_EQ(memoryWasted(), baseline);
  const std::string log = readWholeFile("program.log");
  EXPECT_NE(log.find("\n PROGRAM: -- Loading model file [m.mdl] "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- Adding 2 frames of animation "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- Done ... "), std::string::npos);
}

TEST_F(ModelTest, LargerTrianglesWeighMoreInAVertexNormal) {
  // Vertex 0 joins a large triangle facing +z (area 8) and a small one
  // facing +x (area 0.5): the sum of the unnormalised face normals.
  FrameData f{{0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 1, 0, 0, 0, 1}, std::vector<float>(10, 0.0f), {0, 1, 2, 0, 3, 4}};
  AnimCharModel* model = load(modelBytes({f}));
  const float* n = model->frames[0].normals;
  // The edges (4,0,0) and (0,4,0) cross to (0,0,16), the small triangle's to (1,0,0). Vertex 0
  // gets their sum (1,0,16) over its length, about 0.06 and 0.998; averaging unit normals would
  // give 0.71 for both.
  const float length = std::sqrt(16.0f * 16.0f + 1.0f);
  EXPECT_FLOAT_EQ(n[0], 1.0f / length);
  EXPECT_FLOAT_EQ(n[2], 16.0f / length);
  EXPECT_FLOAT_EQ(n[4 * 3], 1.0f);  // vertex 3 only touches the small one
  releaseAnimCharModel(model);
}

// A sliver whose face normal is too small to square in single precision
// still gives its corners a unit normal, not the tiny sum itself.
TEST_F(ModelTest, TinyTrianglesStillGetUnitNormals) {
  FrameData f{{0, 0, 0, 2, 0, 2.3e-41f, 0, 0, 2.2e-41f}, std::vector<float>(6, 0.0f), {0, 1, 2}};
  AnimCharModel* model = load(modelBytes({f}));
  // The edges (2, 0, 2.3e-41) and (0, 0, 2.2e-41) cross to (0, -4.4e-41, 0). Squared in single
  // precision that is 0, so a length taken that way would leave the normal unscaled or divide by
  // zero.
  const float* n = model->frames[0].normals;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(n[k * 4], 0.0f) << k;
    EXPECT_FLOAT_EQ(n[k * 4 + 1], -1.0f) << k;
    EXPECT_EQ(n[k * 4 + 2], 0.0f) << k;
  }
  releaseAnimCharModel(model);
}

TEST_F(ModelTest, FrameNumbersTruncateDropTheSignAndWrap) {
  std::vector<FrameData> frames(5, triangleFrame());
  AnimCharModel* model = load(modelBytes(frames));
  struct Case {
    float frame;
    int expected;
  };
  // Fraction off, sign off, then the remainder by 5 frames: 7.9 gives 7, then 2; -12 gives 12,
  // then 2. NaN and infinity have no integer value and give frame 0.
  const Case cases[] = {{0, 0},  {3.99f, 3}, {-3.7f, 3}, {7.9f, 2}, {-12, 2}, {5, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0}};
  for (const Case& c : cases) {
    model->setFrame(c.frame);
    EXPECT_EQ(model->currentFrame, c.expected) << c.frame;
  }
  // Too large for an int, so only the range of the result is checked, not which frame it is.
  model->setFrame(1e30f);
  EXPECT_GE(model->currentFrame, 0);
  EXPECT_LT(model->currentFrame, 5);
  releaseAnimCharModel(model);

  AnimCharModel* still = load(modelBytes({triangleFrame()}));
  for (float f : {0.0f, 1.0f, -3.7f, 1234.5f}) {
    still->setFrame(f);
    EXPECT_EQ(still->currentFrame, 0) << f;
  }
  releaseAnimCharModel(still);
}

TEST_F(ModelTest, DamagedFilesEndWithTheirMessageBeforeAllocatingForTheirCounts) {
  const std::string good = modelBytes({triangleFrame(), squareFrame()});
  FrameData bad = triangleFrame();
  bad.triangles = {0, 1, 4};  // index == V
  // Index 3 would pass a check against the first frame's four vertices, so this file is refused
  // only if the check uses the second frame's own count of three.
  FrameData small = triangleFrame();
  small.triangles = {0, 1, 3};  // valid in a 4-vertex frame...
  small.xyz.resize(9);          // ...but this one has three
  small.st.resize(6);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "Read error !"},
      {"cut magic", "H9r", "Read error !"},
      {"wrong magic", header(1, kMagic + 1) + frameBytes(triangleFrame()), "Format error !"},
      {"magic only", header(1).substr(0, 4), "Read error !"},
      {"cut frame count", header(1).substr(0, 6), "Read error !"},
      {"zero frames", header(0) + frameBytes(triangleFrame()), "No frames !"},
      {"huge frame count", header(0xFFFFFFFFu) + frameBytes(triangleFrame()), "Read error !"},
      {"missing frame", header(2) + frameBytes(triangleFrame()), "Read error !"},
      {"huge vertex count", header(1) + frameBytes(triangleFrame(), 0xFFFFFFFFu), "Read error !"},
      {"huge triangle count", header(1) + frameBytes(triangleFrame(), -1, 0x40000000), "Read error !"},
      {"cut counts", header(1) + frameBytes(triangleFrame()).substr(0, 6), "Read error !"},
      {"cut indices", good.substr(0, good.size() - 4), "Read error !"},
      {"index equal to the vertex count", header(1) + frameBytes(bad), "Faces out of range, model is fucked!"},
      {"index beyond its own frame", header(2) + frameBytes(squareFrame()) + frameBytes(small),
       "Faces out of range, model is fucked!"},
  };
  FatalTrap trap;
  for (const Case& c : cases) {
    // Measured per file, since a load that ends in the trap never gets to release what it had
    // allocated.
    const int before = memoryWasted();
    try {
      releaseAnimCharModel(load(c.bytes));
      ADD_FAILURE() << c.what;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, std::string(c.message) + "\nm.mdl") << c.what << ": the line after names the model";
    }
    // At most the record, the frame table and the frames already read.
    EXPECT_LT(memoryWasted() - before, 4096) << c.what;
  }
  try {
    loadAnimCharModel("missing.mdl");
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Cannot open !\nmissing.mdl: No such file or directory");
  }
}

TEST_F(ModelTest, AnEmptyFrameLoadsAndLeavesTheBoxToTheOthers) {
  AnimCharModel* model = load(modelBytes({FrameData{}, squareFrame()}));
  EXPECT_EQ(model->frames[0].vertexCount, 0);
  EXPECT_EQ(model->frames[0].positions, nullptr);
  float box[6];
  model->boundingBox(box);
  // Had the empty frame added a point at the origin, the smallest x would be 0 instead of 10.
  EXPECT_EQ(box[0], 10.0f);
  EXPECT_EQ(box[3], 10.0f);
  releaseAnimCharModel(model);
  EXPECT_EQ(memoryWasted(), baseline);
}

}  // namespace
