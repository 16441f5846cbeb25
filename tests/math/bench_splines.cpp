// SPDX-License-Identifier: GPL-2.0-or-later
// How long one evaluation of a 50-key track takes: every animated node of a
// scene evaluates several tracks per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/splines.h"

namespace {

constexpr int kKeys = 50;
constexpr int kFramesPerKey = 10;
constexpr int kLastFrame = (kKeys - 1) * kFramesPerKey;
constexpr int kAllTcb = TCB_USE_TENSION | TCB_USE_CONTINUITY | TCB_USE_BIAS | TCB_USE_EASE_TO | TCB_USE_EASE_FROM;

std::vector<SplineKeyHeader> headers() {
  std::vector<SplineKeyHeader> h;
  for (int i = 0; i < kKeys; ++i)
    h.push_back(SplineKeyHeader{i * kFramesPerKey, kAllTcb, 0.1f * std::sin(float(i)), 0.2f * std::cos(float(i)),
                                0.1f, 0.1f, 0.1f});
  return h;
}

SplineTrack* vectorTrack() {
  std::vector<float> values;
  for (int i = 0; i < kKeys; ++i) {
    values.push_back(10 * std::sin(0.3f * i));
    values.push_back(5 * std::cos(0.2f * i));
    values.push_back(float(i));
  }
  return createVectorTrack(0, kKeys, headers().data(), values.data());
}

SplineTrack* rotationTrack() {
  std::vector<float> values;
  for (int i = 0; i < kKeys; ++i) {
    const float ax = std::sin(float(i)), ay = std::cos(float(i)), az = 0.5f;
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    values.insert(values.end(), {0.4f + 0.1f * float(i % 3), ax / length, ay / length, az / length});
  }
  return createRotationTrack(0, kKeys, headers().data(), values.data());
}

// Frames spread over the whole track, so that the segment search sees every
// segment and not just a cached one.
float frameAt(int step) { return float((step * 37) % (kLastFrame * 4)) * 0.25f; }

void BM_EvalVector50(benchmark::State& state) {
  SplineTrack* track = vectorTrack();
  int step = 0;
  for (auto _ : state) benchmark::DoNotOptimize(evalVector(frameAt(step++), track));
  destroyTrack(track);
}
BENCHMARK(BM_EvalVector50);

void BM_EvalRotation50(benchmark::State& state) {
  SplineTrack* track = rotationTrack();
  Matrix34 m;
  int step = 0;
  for (auto _ : state) {
    evalRotation(frameAt(step++), track, &m);
    benchmark::DoNotOptimize(m);
  }
  destroyTrack(track);
}
BENCHMARK(BM_EvalRotation50);

}  // namespace

BENCHMARK_MAIN();
