// SPDX-License-Identifier: GPL-2.0-or-later
// Vector, colour and float tracks: constant and clamped ends, wrapping of
// repeating and looping tracks, the Hermite segments with their TCB
// tangents (checked against a direct Kochanek-Bartels computation), ease
// curves, and misuse.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc_tracker.h"
#include "math_test_util.h"
#include "splines_test_util.h"
#include "support/test_support.h"

namespace {

double hermite(double p0, double p1, double m0, double m1, double s) {
  return (2 * s * s * s - 3 * s * s + 1) * p0 + (3 * s * s - 2 * s * s * s) * p1 + (s * s * s - 2 * s * s + s) * m0 +
         (s * s * s - s * s) * m1;
}

// Kochanek and Bartels' tangents at a key with neighbours on both sides:
// source (outgoing) and destination (incoming) for evenly spaced keys, each
// then adjusted to the lengths of the two segments around the key.
struct KbTangents {
  double in, out;
};

KbTangents kochanekBartels(double pPrev, double p, double pNext, double tPrev, double t, double tNext, double T,
                           double C, double B) {
  const double source = (1 - T) * (1 + C) * (1 + B) / 2 * (p - pPrev) + (1 - T) * (1 - C) * (1 - B) / 2 * (pNext - p);
  const double destination =
      (1 - T) * (1 - C) * (1 + B) / 2 * (p - pPrev) + (1 - T) * (1 + C) * (1 - B) / 2 * (pNext - p);
  const double before = t - tPrev, after = tNext - t;
  return KbTangents{destination * 2 * before / (before + after), source * 2 * after / (before + after)};
}

struct Key1 {
  double t, p, T, C, B;
};

// The curve between keys[i] and keys[i + 1] of a chain whose first and last
// keys only serve as neighbours.
double kbCurve(const Key1* keys, int i, double frame) {
  const Key1 &a = keys[i], &b = keys[i + 1], &prev = keys[i - 1], &next = keys[i + 2];
  const KbTangents ta = kochanekBartels(prev.p, a.p, b.p, prev.t, a.t, b.t, a.T, a.C, a.B);
  const KbTangents tb = kochanekBartels(a.p, b.p, next.p, a.t, b.t, next.t, b.T, b.C, b.B);
  return hermite(a.p, b.p, ta.out, tb.in, (frame - a.t) / (b.t - a.t));
}

KeySpec tcbKey(const Key1& k, std::vector<float> value) {
  return KeySpec{int(k.t), std::move(value), kAllTcb, float(k.T), float(k.C), float(k.B), 0, 0};
}

class SplineTrackTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(SplineTrackTest, OneKeyIsConstant) {
  const TrackPtr vector = makeTrack(KEY_VECTOR, 3, {{5, {1, 2, 3}}});
  const TrackPtr scalar = makeTrack(KEY_FLOAT, 0, {{5, {7}}});
  for (float frame : {-100.0f, 0.0f, 5.0f, 6.5f, 1e6f}) {
    EXPECT_VEC_NEAR(evalVector(frame, vector.get()), (Vector3{1, 2, 3}), 0);
    EXPECT_EQ(evalFloat(frame, scalar.get()), 7.0f);
  }
}

TEST_F(SplineTrackTest, OpenTrackHoldsItsEndValues) {
  const TrackPtr track = makeTrack(KEY_VECTOR, 0, {{10, {1, 1, 1}}, {20, {5, 0, 2}}, {30, {-3, 4, 0}}});
  for (float frame : {-50.0f, 0.0f, 9.99f, 10.0f}) EXPECT_VEC_NEAR(evalVector(frame, track.get()), (Vector3{1, 1, 1}), 0);
  for (float frame : {30.0f, 30.01f, 1000.0f}) EXPECT_VEC_NEAR(evalVector(frame, track.get()), (Vector3{-3, 4, 0}), 0);
  EXPECT_VEC_NEAR(evalVector(20, track.get()), (Vector3{5, 0, 2}), 1e-6f);
}

const std::vector<KeySpec> kThreeKeys = {{10, {0, 1, 2}}, {55, {4, -1, 0}}, {100, {2, 2, 5}}};

TEST_F(SplineTrackTest, RepeatingTrackPlaysTheFrameReducedOverItsKeys) {
  // The frame is reduced modulo last - first, then first is added. Compared
  // with the same keys played once (the tangents are the same: the loop bits
  // are not both set).
  const TrackPtr repeating = makeTrack(KEY_VECTOR, 2, kThreeKeys);
  const TrackPtr once = makeTrack(KEY_VECTOR, 0, kThreeKeys);
  const struct {
    float frame, reduced;
  } cases[] = {{100, 20}, {0, 10}, {55, 65}, {190, 20}, {-5, 5}, {-100, -0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_VEC_NEAR(evalVector(c.frame, repeating.get()), evalVector(c.reduced, once.get()), 1e-5f);
  }
}

TEST_F(SplineTrackTest, LoopingTrackFromFrameZeroCyclesWithTheLastKeysFrame) {
  const TrackPtr track = makeTrack(KEY_VECTOR, 3, {{0, {0, 1, 2}}, {12, {4, -1, 0}}, {30, {2, 2, 5}}});
  const struct {
    float frame, sameAs;
  } cases[] = {{30, 0}, {47, 17}, {95.5f, 5.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_VEC_NEAR(evalVector(c.frame, track.get()), evalVector(c.sameAs, track.get()), 1e-5f);
  }
  EXPECT_VEC_NEAR(evalVector(30, track.get()), (Vector3{0, 1, 2}), 0);
  // A negative frame keeps a negative remainder: before the first key.
  EXPECT_VEC_NEAR(evalVector(-4, track.get()), (Vector3{0, 1, 2}), 0);
}

TEST_F(SplineTrackTest, FlagOneAloneNeitherRepeatsNorLoops) {
  const TrackPtr track = makeTrack(KEY_VECTOR, 1, kThreeKeys);
  EXPECT_EQ(track->repeat, 0);
  EXPECT_EQ(track->loop, 0);
  EXPECT_VEC_NEAR(evalVector(150, track.get()), (Vector3{2, 2, 5}), 0);
}

TEST_F(SplineTrackTest, TwoKeysFollowTheHermiteCurveOfTheirChord) {
  for (int trackFlags : {0, 3}) {
    const TrackPtr track = makeTrack(KEY_VECTOR, trackFlags,
                                     {{0, {1, 0, 2}, TCB_USE_TENSION, 0.25f}, {8, {3, -4, 2}, TCB_USE_TENSION, -0.5f}});
    const double p0[3] = {1, 0, 2}, p1[3] = {3, -4, 2};
    for (float frame : {1.0f, 2.5f, 4.0f, 7.0f}) {
      const Vector3 v = evalVector(frame, track.get());
      const float actual[3] = {v.x, v.y, v.z};
      for (int c = 0; c < 3; ++c) {
        const double chord = p1[c] - p0[c];
        EXPECT_NEAR(actual[c], hermite(p0[c], p1[c], 0.75 * chord, 1.5 * chord, frame / 8.0), 1e-5)
            << "flags " << trackFlags << " frame " << frame;
      }
    }
  }
}

TEST_F(SplineTrackTest, InteriorSegmentsAreKochanekBartelsCurves) {
  const Key1 keys[] = {{0, 0, 0, 0, 0}, {10, 4, 0.3, -0.2, 0.5}, {25, 1, -0.4, 0.6, -0.3}, {30, 6, 0.1, 0.2, 0.9},
                       {50, 2, 0, 0, 0}};
  std::vector<KeySpec> specs;
  for (const Key1& k : keys) specs.push_back(tcbKey(k, {float(k.p), float(2 * k.p), 0}));
  const TrackPtr track = makeTrack(KEY_VECTOR, 0, specs);
  for (int segment = 1; segment <= 2; ++segment) {
    for (double s : {0.1, 0.4, 0.5, 0.8}) {
      const double frame = keys[segment].t + s * (keys[segment + 1].t - keys[segment].t);
      const double expected = kbCurve(keys, segment, frame);
      const Vector3 v = evalVector(float(frame), track.get());
      EXPECT_NEAR(v.x, expected, 1e-4) << "frame " << frame;
      EXPECT_NEAR(v.y, 2 * expected, 2e-4) << "frame " << frame;
    }
  }
}

TEST_F(SplineTrackTest, LoopEndsAreKochanekBartelsAcrossTheSeam) {
  // A closed loop over frames 0..40; the key at 40 repeats the one at 0.
  const Key1 loop[] = {{0, 3, 0.2, 0.1, -0.4}, {10, 7, 0, 0, 0}, {25, -1, 0.5, -0.3, 0.2}, {40, 3, 0.2, 0.1, -0.4}};
  std::vector<KeySpec> floats;
  for (const Key1& k : loop) floats.push_back(tcbKey(k, {float(k.p)}));
  const TrackPtr looped = makeTrack(KEY_FLOAT, 3, floats);
  // The same keys unrolled one period on each side.
  const Key1 unrolled[] = {{25 - 40, -1, 0.5, -0.3, 0.2}, loop[0], loop[1], loop[2], loop[3], {10 + 40, 7, 0, 0, 0}};
  for (int segment : {1, 3}) {  // 0 -> 10 and 25 -> 40 in the unrolled chain
    for (double s : {0.2, 0.5, 0.9}) {
      const double frame = unrolled[segment].t + s * (unrolled[segment + 1].t - unrolled[segment].t);
      EXPECT_NEAR(evalFloat(float(frame), looped.get()), kbCurve(unrolled, segment, frame), 1e-4) << frame;
    }
  }
}

TEST_F(SplineTrackTest, EvenMotionStaysEvenUpToTheOpenEnds) {
  // Values proportional to time, keys unevenly spaced: the end tangents
  // carry the same speed as the interior ones.
  const int frames[] = {0, 5, 20, 30, 34};
  std::vector<KeySpec> keys;
  for (int f : frames) keys.push_back(KeySpec{f, {2.0f * f, -0.5f * f, 7}});
  const TrackPtr track = makeTrack(KEY_VECTOR, 0, keys);
  for (float frame = 0; frame <= 34; frame += 0.75f) {
    SCOPED_TRACE(frame);
    EXPECT_VEC_NEAR(evalVector(frame, track.get()), (Vector3{2 * frame, -0.5f * frame, 7}), 1e-4f);
  }
}

TEST_F(SplineTrackTest, UnselectedTcbValuesCountAsZero) {
  // Same keys, TCB values present but their flag bits clear.
  std::vector<KeySpec> plain, flagged;
  const float values[] = {0, 5, 1, 8};
  for (int i = 0; i < 4; ++i) {
    plain.push_back(KeySpec{i * 10, {values[i], 0, 0}});
    flagged.push_back(KeySpec{i * 10, {values[i], 0, 0}, 0, 0.9f, -0.7f, 0.8f, 0.5f, 0.5f});
  }
  const TrackPtr a = makeTrack(KEY_VECTOR, 0, plain), b = makeTrack(KEY_VECTOR, 0, flagged);
  for (float frame : {3.0f, 12.0f, 27.0f}) EXPECT_VEC_NEAR(evalVector(frame, a.get()), evalVector(frame, b.get()), 0);
}

TEST_F(SplineTrackTest, EaseCurve) {
  const struct {
    float u, easeFrom, easeTo, expected;
  } cases[] = {
      {0.3f, 0, 0, 0.3f},          // no easing: unchanged
      {0.25f, 0.5f, 0.5f, 0.125f},  // accelerating quarter: u^2 k / a with k = 1
      {0.5f, 0.5f, 0.5f, 0.5f},
      {0.75f, 0.5f, 0.5f, 0.875f},
      {0.25f, 1, 1, 0.125f},  // sum above 1: scaled to 0.5 and 0.5
      {0.75f, 2, 2, 0.875f},
      {0.5f, 0.5f, 0, 1.0f / 3},  // k = 1 / 1.5, straight part k (2u - a)
      {1.0f, 0.5f, 0, 1},         // no ease-to: the straight part reaches 1
      {0.0f, 0, 0.5f, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(easeCurve(c.u, c.easeFrom, c.easeTo), c.expected, 1e-6f)
        << c.u << " " << c.easeFrom << " " << c.easeTo;
}

TEST_F(SplineTrackTest, EaseCurveIsContinuousAndMonotonic) {
  RandomValues random(20);
  for (int i = 0; i < 20; ++i) {
    const float a = random.uniform(0, 1), b = random.uniform(0, 1);
    EXPECT_NEAR(easeCurve(0, a, b), 0, 1e-6f);
    EXPECT_NEAR(easeCurve(1, a, b), 1, 1e-5f);
    float previous = 0;
    for (float u = 0.01f; u <= 1.0f; u += 0.01f) {
      const float e = easeCurve(u, a, b);
      EXPECT_GE(e, previous - 1e-6f);
      EXPECT_LT(e - previous, 0.05f) << "jump at " << u;
      previous = e;
    }
  }
}

TEST_F(SplineTrackTest, SegmentsEaseFromTheirFirstKeyAndToTheirSecond) {
  const TrackPtr eased = makeTrack(KEY_FLOAT, 0,
                                   {{0, {0}, TCB_USE_EASE_FROM | TCB_USE_EASE_TO, 0, 0, 0, 0.9f, 0.5f},
                                    {10, {10}, TCB_USE_EASE_FROM | TCB_USE_EASE_TO, 0, 0, 0, 0.5f, 0.9f}});
  const TrackPtr plain = makeTrack(KEY_FLOAT, 0, {{0, {0}}, {10, {10}}});
  // u = 0.25 eases to 0.125; the key's own ease-to and the next key's
  // ease-from do not take part.
  EXPECT_NEAR(evalFloat(2.5f, eased.get()), evalFloat(1.25f, plain.get()), 1e-5f);
  EXPECT_NEAR(evalFloat(10, eased.get()), 10, 1e-6f);
}

TEST_F(SplineTrackTest, ColorsAreClampedAndFloatsReadTheirValue) {
  const TrackPtr color = makeTrack(KEY_VECTOR, 0, {{0, {-1, 0.5f, 3}}, {10, {2, 0.25f, -3}}});
  EXPECT_VEC_NEAR(evalColor(0, color.get()), (Vector3{0, 0.5f, 1}), 0);
  EXPECT_VEC_NEAR(evalColor(10, color.get()), (Vector3{1, 0.25f, 0}), 0);
  const Vector3 middle = evalVector(5, color.get()), clamped = evalColor(5, color.get());
  EXPECT_EQ(clamped.y, middle.y);

  const TrackPtr scalar = makeTrack(KEY_FLOAT, 0, {{0, {-2}}, {10, {4}}});
  EXPECT_NEAR(evalFloat(5, scalar.get()), 1, 1e-6f);
}

TEST_F(SplineTrackTest, KeysSharingATimeDoNotBreakEvaluation) {
  // A jump at frame 10: the frame itself still ends the segment before it,
  // any later frame starts from the second key.
  const TrackPtr jump = makeTrack(KEY_FLOAT, 0, {{0, {0}}, {10, {1}}, {10, {5}}, {20, {5}}});
  EXPECT_NEAR(evalFloat(10, jump.get()), 1, 1e-6f);
  EXPECT_NEAR(evalFloat(10.01f, jump.get()), 5, 1e-2f);
  for (float frame : {5.0f, 15.0f}) EXPECT_TRUE(std::isfinite(evalFloat(frame, jump.get()))) << frame;
  // A zero-length first segment plays as its second key.
  const TrackPtr start = makeTrack(KEY_FLOAT, 0, {{10, {1}}, {10, {5}}, {20, {6}}});
  EXPECT_EQ(evalFloat(10, start.get()), 5.0f);
  // A looping track whose keys all share one time has no period: it holds.
  const TrackPtr still = makeTrack(KEY_FLOAT, 3, {{4, {2}}, {4, {3}}, {4, {3}}});
  for (float frame : {0.0f, 4.0f, 9.0f}) EXPECT_TRUE(std::isfinite(evalFloat(frame, still.get()))) << frame;
}

TEST_F(SplineTrackTest, TracksLiveInTrackedMemory) {
  const int before = memoryWasted();
  SplineTrack* track = makeTrack(KEY_VECTOR, 0, {{0, {0, 0, 0}}, {10, {1, 1, 1}}}).release();
  EXPECT_EQ(memoryWasted() - before, int(sizeof(SplineTrack) + 2 * sizeof(SplineKey)));
  destroyTrack(track);
  EXPECT_EQ(memoryWasted(), before);
  destroyTrack(nullptr);
}

TEST_F(SplineTrackTest, MisuseIsFatal) {
  const TrackPtr vector = makeTrack(KEY_VECTOR, 0, {{0, {0, 0, 0}}});
  const TrackPtr scalar = makeTrack(KEY_FLOAT, 0, {{0, {0}}});
  const TrackPtr rotation = makeTrack(KEY_ROTATION, 0, {{0, {0, 0, 0, 1}}});
  const SplineKeyHeader header{0, 0, 0, 0, 0, 0, 0};
  const float values[4] = {0, 0, 0, 1};
  Matrix34 m;
  const struct {
    const char* name;
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {"no keys", [&] { createVectorTrack(0, 0, &header, values); }, "Null pointer !"},
      {"negative key count", [&] { createFloatTrack(0, -1, &header, values); }, "Null pointer !"},
      {"no headers", [&] { createRotationTrack(0, 1, nullptr, values); }, "Null pointer !"},
      {"no values", [&] { createColorTrack(0, 1, &header, nullptr); }, "Null pointer !"},
      {"null vector track", [&] { evalVector(0, nullptr); }, "Null pointer !"},
      {"null colour track", [&] { evalColor(0, nullptr); }, "Null pointer !"},
      {"null float track", [&] { evalFloat(0, nullptr); }, "Null pointer !"},
      {"null rotation track", [&] { evalRotation(0, nullptr, &m); }, "Null pointer !"},
      {"float track as vector", [&] { evalVector(0, scalar.get()); }, "Wrong keytype !"},
      {"rotation track as colour", [&] { evalColor(0, rotation.get()); }, "Wrong keytype !"},
      {"vector track as float", [&] { evalFloat(0, vector.get()); }, "Wrong keytype !"},
      {"vector track as rotation", [&] { evalRotation(0, vector.get(), &m); }, "Wrong keytype !"},
  };
  for (const auto& c : cases) {
    FatalTrap trap;
    try {
      c.action();
      ADD_FAILURE() << c.name << ": no fatal error";
    } catch (const FatalExit& exit) {
      EXPECT_EQ(exit.message, c.message) << c.name;
    }
  }
}

}  // namespace
