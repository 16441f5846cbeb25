// SPDX-License-Identifier: GPL-2.0-or-later
// Per-frame cost of the particle and tentacle effects: the CPU work alone
// (update and the quads or chains) and with the GL draw on the offscreen
// context (llvmpipe, so the draw figures include software rasterising).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "effects/particles.h"
#include "effects/tentacles.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

constexpr int kParticles = 10000;

ParticleParams fountain() {
  ParticleParams p{};
  p.velocity[2] = 1.0f;
  p.noise[0] = p.noise[1] = 0.5f;
  p.color[0] = p.color[1] = p.color[2] = 1.0f;
  p.lifetime = 60.0f;
  p.speed = 0.05f;
  p.size = 0.01f;
  p.gravity[2] = -1.0f;
  p.force = 0.05f;
  p.systemType = 1;
  return p;
}

void BM_ParticleUpdateAndFill(benchmark::State& state) {
  ScratchDir dir;
  const ParticleParams p = fountain();
  ParticleSystem* s = createParticleSystem(&p, "none.tex", kParticles);
  const float right[3] = {1, 0, 0}, up[3] = {0, 0, 1};
  for (auto _ : state) {
    s->update(1.0f);
    benchmark::DoNotOptimize(s->fillQuads(right, up));
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  releaseParticleSystem(s);
}
BENCHMARK(BM_ParticleUpdateAndFill);

// A view from the side onto the fountain, 640 x 480.
void setView() {
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -1.5, 1.5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-90, 1, 0, 0);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

void BM_ParticleUpdateAndDraw(benchmark::State& state) {
  ScratchDir dir;
  GlTestContext gl(640, 480);
  setView();
  const ParticleParams p = fountain();
  ParticleSystem* s = createParticleSystem(&p, "none.tex", kParticles);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    s->update(1.0f);
    s->draw(1, 0);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  releaseParticleSystem(s);
}
// Process CPU time: llvmpipe rasterises on threads of its own.
BENCHMARK(BM_ParticleUpdateAndDraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_TackleUpdate(benchmark::State& state) {
  TackleSet* set = createTackleSet(64, 64, 1.2f, 0.2f, 10, 1.0f, 0.05f);
  for (auto _ : state) {
    set->update(1.0f);
    benchmark::DoNotOptimize(set->tentacles[0].points[3]);
  }
  releaseTackleSet(set);
}
BENCHMARK(BM_TackleUpdate);

void BM_TackleUpdateAndDraw(benchmark::State& state) {
  ScratchDir dir;
  GlTestContext gl(640, 480);
  setView();
  TackleSet* set = createTackleSet(64, 64, 1.2f, 0.2f, 10, 1.0f, 0.05f);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    set->update(1.0f);
    set->draw();
    glFinish();
  }
  releaseTackleSet(set);
}
BENCHMARK(BM_TackleUpdateAndDraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
