// SPDX-License-Identifier: GPL-2.0-or-later
// A frame of a larger scene on the offscreen context: ~200 objects and
// ~50k triangles at 640 x 480, with and without shadows, and the share of
// the frame spent before GL draws anything (animate, cull, sort).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "scene/scene_player.h"
#include "scene_builder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// A wavy 16 x 8 grid: 256 triangles.
void gridObject(SceneBuilder* b, const std::string& name, float x, float y) {
  std::vector<float> v;
  std::vector<uint16_t> f;
  for (int j = 0; j <= 8; ++j)
    for (int i = 0; i <= 16; ++i) v.insert(v.end(), {x + i * 0.1f, y + j * 0.1f, 0.2f * ((i + j) % 3)});
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) {
      const uint16_t a = static_cast<uint16_t>(j * 17 + i), c = static_cast<uint16_t>(a + 17);
      f.insert(f.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(c + 1), a, static_cast<uint16_t>(c + 1), c});
    }
  b->mesh(name, v, f, (x > 0) ? "Solid" : "Glass", {{0, {0, 0, 0}}, {100, {0, 0, 1}}});
}

// The shadow forms a benchmark can ask for (its argument).
enum ShadowFormArg { kEnvCombine8Bit, kCombiners8Bit, kCombiners16Bit };

// Hides the combiners (both kinds) for the env-combine form and sets the
// 16-bit setting, before the driver is made.
struct FormChoice {
  explicit FormChoice(int form) {
    hideGlExtensions(form == kEnvCombine8Bit ? "GL_NV_register_combiners GL_ARB_fragment_program" : "");
    g_settings.shadowMaps16Bit = form == kCombiners16Bit ? 1 : 0;
  }
  ~FormChoice() { hideGlExtensions(nullptr); }
};

struct Fixture {
  explicit Fixture(int form = kCombiners8Bit) : choice(form), dir(), gl(640, 480) {
    g_settings.shadowMapSize = 256;
    SceneBuilder b;
    b.material("Solid", {0.8f, 0.8f, 0.8f});
    b.material("Glass", {0.5f, 0.5f, 1.0f}, "", 0.4f);
    for (int k = 0; k < 200; ++k) gridObject(&b, "o" + std::to_string(k), (k % 20) * 2.0f - 20, (k / 20) * 2.0f - 10);
    b.spot("Sun", {0, -30, 40}, {0, 0, 0}, {1, 1, 1}, 60);
    b.camera("Cam", {{0, {0, -40, 30}}}, {0, 0, 0}, 60, 0, 1, 500);
    b.save("bench.3ds");
    scene = new PLAYER_3DS("bench.3ds");
  }
  ~Fixture() { delete scene; }
  FormChoice choice;
  ScratchDir dir;
  GlTestContext gl;
  PLAYER_3DS* scene;
};

void BM_SceneFrame(benchmark::State& state) {
  Fixture f;
  float t = 0;
  for (auto _ : state) {
    f.scene->animate(t += 1);
    f.scene->setupView();
    f.scene->renderObjects();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

EmitterView sunView() {
  EmitterView view{};
  view.position = Vector3{0, -30, 40};
  view.up = Vector3{0, 0, 1};
  view.nearPlane = 1;
  view.farPlane = 200;
  view.fov = 60;
  view.polygonOffsetUnits = 2;
  return view;
}

void BM_ShadowedSceneFrame(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  float t = 0;
  const EmitterView view = sunView();
  for (auto _ : state) {
    f.scene->animate(t += 1);
    f.scene->buildShadowMap(view);
    f.scene->renderShadowed(0.0f);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The two halves of the shadowed frame: the depth pass from the emitter
// with its read-back, and the shadowed render from a map made once.
void BM_ShadowMapPass(benchmark::State& state) {
  Fixture f;
  float t = 0;
  const EmitterView view = sunView();
  for (auto _ : state) {
    f.scene->animate(t += 1);
    f.scene->buildShadowMap(view);
    glFinish();
  }
}

void BM_ShadowedRenderPass(benchmark::State& state) {
  Fixture f;
  f.scene->animate(1);
  f.scene->buildShadowMap(sunView());
  for (auto _ : state) {
    f.scene->renderShadowed(0.0f);
    glFinish();
  }
}

// What the frame costs before GL rasterises: node animation, then culling
// and sorting (a render with every object hidden draws nothing).
void BM_AnimateCullSort(benchmark::State& state) {
  Fixture f;
  for (int i = 0; i < f.scene->objectCount; ++i) f.scene->objects[i]->flags = OBJ_HIDDEN;
  float t = 0;
  f.scene->setupView();
  for (auto _ : state) {
    f.scene->animate(t += 1);
    f.scene->renderObjects();
  }
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
// Argument: the shadow form (0 env-combine 8-bit, 1 combiners 8-bit, 2 combiners 16-bit).
BENCHMARK(BM_ShadowedSceneFrame)->Arg(kCombiners8Bit)->Arg(kEnvCombine8Bit)->Arg(kCombiners16Bit)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ShadowMapPass)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ShadowedRenderPass)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AnimateCullSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
