// SPDX-License-Identifier: GPL-2.0-or-later
// Per-frame cost of the regenerated effects (run by hand in a Release
// build): the largest torus knot and eight metaballs.
#include <benchmark/benchmark.h>

#include "effects/metaballs.h"
#include "effects/torus_knot.h"

namespace {

void BM_KnotGenerate1000x200(benchmark::State& state) {
  TorusKnot* k = createTorusKnot();
  k->segments = 1000;
  k->sides = 200;
  k->p = 2;
  k->q = 5;
  float t = 0;
  for (auto _ : state) {
    k->rotation = t;
    k->twist = 25.0f + 0.5f * t;
    k->generate();
    benchmark::DoNotOptimize(k->vertices);
    t += 1.0f;
  }
  destroyTorusKnot(k);
}
BENCHMARK(BM_KnotGenerate1000x200)->Unit(benchmark::kMillisecond);

void BM_KnotGenerateDefault(benchmark::State& state) {
  TorusKnot* k = createTorusKnot();
  for (auto _ : state) {
    k->generate();
    benchmark::DoNotOptimize(k->vertices);
  }
  destroyTorusKnot(k);
}
BENCHMARK(BM_KnotGenerateDefault)->Unit(benchmark::kMillisecond);

// One frame of an active 8-ball effect: balls placed, field evaluated,
// surface rebuilt (the draw's share without GL).
void BM_MetaballsEvaluateAndRebuild8(benchmark::State& state) {
  MetaballField* f = createMetaballField(8);
  float t = 0;
  for (auto _ : state) {
    f->placeBalls(t, 0.5f, 0.5f);
    f->evaluate();
    f->rebuildSurface();
    benchmark::DoNotOptimize(f->vertices);
    t += 1.0f;
  }
  state.counters["triangles"] = f->triangleCount;
  destroyMetaballField(f);
}
BENCHMARK(BM_MetaballsEvaluateAndRebuild8)->Unit(benchmark::kMillisecond);

void BM_MetaballsEvaluateOnly8(benchmark::State& state) {
  MetaballField* f = createMetaballField(8);
  f->placeBalls(0, 0.5f, 0.5f);
  for (auto _ : state) {
    f->evaluate();
    benchmark::DoNotOptimize(f->grid);
  }
  destroyMetaballField(f);
}
BENCHMARK(BM_MetaballsEvaluateOnly8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
