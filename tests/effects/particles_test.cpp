// SPDX-License-Identifier: GPL-2.0-or-later
// Particle systems without GL: emission from the shared stream, the motion of
// each kind, resets, the quads a draw would send and the fatal arguments.
#include "effects/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/alloc_tracker.h"
#include "effects/random_stream.h"
#include "effects2_test_util.h"
#include "support/test_support.h"

namespace {

// No texinfo file: the material keeps its defaults (untextured), so no GL is
// needed.
constexpr const char* kNoTexinfo = "none.tex";

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { resetRandomStream(); }
  void TearDown() override {
    releaseParticleSystem(system);
    EXPECT_EQ(memoryWasted(), baseline);
  }
  ParticleSystem* make(const ParticleParams& p, int count) {
    system = createParticleSystem(&p, kNoTexinfo, count);
    return system;
  }
  ScratchDir dir;
  int baseline = memoryWasted();
  ParticleSystem* system = nullptr;
};

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST_F(ParticleTest, CreationEmitsThePoolFromTheStreamLifeFirstThenTheSpread) {
  ParticleParams p = particleBlock(0);
  p.origin[0] = 1, p.origin[1] = 2, p.origin[2] = 3;
  p.velocity[0] = 1.0f;
  p.noise[0] = -0.5f, p.noise[1] = 2.0f, p.noise[2] = 0.25f;  // the spread uses |noise|
  p.speed = 3.0f;
  make(p, 5);
  // Worked out from the stream's first twenty values (41, 18467, 6334, 26500,
  // 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145, 23281, 16827,
  // 9961, 491, 2995, 11942, 4827, 5436), four per particle: life =
  // (|r| + 0.001) x 10, then motion = unit(velocity + r x |noise|) x 3 with
  // the fast inverse square root.
  struct Emitted {
    float life;
    float motion[3];
  };
  const Emitted expected[5] = {
      {9.969f, {1.84609f, 2.34727f, 0.28012f}},
      {9.179f, {2.76687f, -1.14582f, 0.06221f}},
      {3.048f, {2.48426f, 1.67135f, 0.09023f}},
      {6.729f, {2.82049f, 0.03340f, 1.01799f}},
      {7.015f, {1.96439f, 2.25092f, 0.24824f}},
  };
  ASSERT_EQ(system->count, 5);
  EXPECT_EQ(system->respawnAll, 0);
  EXPECT_EQ(system->applyMaterial, 1);
  EXPECT_EQ(system->keepDepthTest, 1);
  for (int k = 0; k < 5; ++k) {
    const Particle& particle = system->particles[k];
    EXPECT_FLOAT_EQ(particle.life, expected[k].life) << k;
    for (int i = 0; i < 3; ++i) {
      // Emitted in the creating update, so not moved yet.
      EXPECT_EQ(particle.position[i], p.origin[i]);
      EXPECT_NEAR(particle.motion[i], expected[k].motion[i], 1e-4f) << k << " " << i;
      // Type 0 coasts to a stop as its life runs out.
      EXPECT_FLOAT_EQ(particle.acceleration[i], -particle.motion[i] / particle.life);
    }
  }
  // Nothing else was drawn from the stream: the twenty-first value is next.
  EXPECT_EQ(randomValue(), 32391);
}

TEST_F(ParticleTest, TypeZeroWithoutNoiseTravelsAlongTheDirectionAndStopsAtTheEndOfLife) {
  ParticleParams p = particleBlock(0);
  p.velocity[0] = 3, p.velocity[1] = 4;
  p.speed = 2.0f;
  make(p, 1);
  Particle& particle = system->particles[0];
  const float life0 = particle.life;
  const float dt = 0.01f;
  int steps = 0;
  while (particle.life - dt >= 0.001f) {
    system->update(dt);
    ++steps;
    const float along = std::hypot(particle.position[0], particle.position[1]);
    // On the ray of unit(velocity) = (0.6, 0.8, 0).
    ASSERT_NEAR(particle.position[0] * 0.8f - particle.position[1] * 0.6f, 0.0f, 1e-4f);
    ASSERT_GE(particle.position[0], 0.0f);
    ASSERT_EQ(particle.position[2], 0.0f);
    // Speed falls in proportion to the life left.
    ASSERT_NEAR(length3(particle.motion), p.speed * particle.life / life0, 5e-3f);
    const double expected = p.speed * (steps * dt - dt * dt * steps * (steps - 1) / (2.0 * life0));
    ASSERT_NEAR(along, expected, 5e-3 * (1 + expected)) << steps;
  }
  ASSERT_GT(steps, 0);
  EXPECT_LT(length3(particle.motion), p.speed * 0.0111f / life0 + 1e-4f);  // at rest as life runs out
  // The next update ends its life: it is emitted again at the origin and
  // does not move in that update.
  system->update(dt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(particle.position[i], 0.0f);
  EXPECT_GT(particle.life, 0.001f);
  EXPECT_NEAR(particle.motion[0], 1.2f, 3e-3f);
  EXPECT_NEAR(particle.motion[1], 1.6f, 3e-3f);
}

TEST_F(ParticleTest, WithoutVelocityAndNoiseTypeZeroStaysAndTypesOneAndThreeFall) {
  struct Case {
    int type;
    float gravityShare;  // acceleration x life / force
  };
  for (const Case c : {Case{0, 0.0f}, Case{1, 1.0f}, Case{3, 2.0f}}) {
    ParticleParams p = particleBlock(c.type);
    p.origin[0] = 5.0f;
    p.force = 0.5f;
    p.lifetime = 1000.0f;  // every life is at least 1: nobody dies during the test
    ParticleSystem* s = createParticleSystem(&p, kNoTexinfo, 4);
    for (int k = 0; k < 4; ++k) {
      const Particle& particle = s->particles[k];
      for (int i = 0; i < 3; ++i) EXPECT_EQ(particle.motion[i], 0.0f) << c.type;
      EXPECT_FLOAT_EQ(-particle.acceleration[2] * particle.life / p.force, c.gravityShare) << c.type;
    }
    for (int n = 0; n < 10; ++n) s->update(0.01f);
    for (int k = 0; k < 4; ++k) {
      const Particle& particle = s->particles[k];
      EXPECT_EQ(particle.position[0], 5.0f);
      EXPECT_EQ(particle.position[1], 0.0f);
      if (c.type == 0)
        EXPECT_EQ(particle.position[2], 0.0f);
      else
        EXPECT_LT(particle.position[2], 0.0f) << c.type;
    }
    releaseParticleSystem(s);
  }
}

TEST_F(ParticleTest, ContinuousKindsReEmitADyingParticleInThatUpdateWithoutMovingIt) {
  ParticleParams p = particleBlock(1);
  p.velocity[2] = 1.0f;
  make(p, 3);
  system->params.origin[0] = 7.0f;  // the emitter moved
  Particle& dying = system->particles[1];
  dying.life = 0.5f;
  dying.position[0] = 100.0f;
  const Particle before = system->particles[0];
  system->update(0.6f);
  EXPECT_EQ(dying.position[0], 7.0f);
  EXPECT_EQ(dying.position[2], 0.0f);
  EXPECT_GT(dying.life, 0.001f);
  // A living one moves with its old motion first.
  EXPECT_FLOAT_EQ(system->particles[0].position[2], before.position[2] + 0.6f * before.motion[2]);
  EXPECT_FLOAT_EQ(system->particles[0].motion[2], before.motion[2] + 0.6f * before.acceleration[2]);
}

TEST_F(ParticleTest, TheBurstKindWaitsForTheWholeBurstToDieAndFiresFromTheCurrentOrigin) {
  ParticleParams p = particleBlock(2);
  p.velocity[0] = 50.0f;  // ignored by bursts, as is the noise
  p.noise[1] = 50.0f;
  p.speed = 2.0f;
  p.lifetime = 6.0f;
  make(p, 16);
  for (int k = 0; k < 16; ++k) {
    const Particle& particle = system->particles[k];
    // Emitted then moved by the creating update.
    EXPECT_NEAR(length3(particle.position), 2.0f, 5e-3f);
    // |motion| = speed x |1 - 1 / L0|; short lives have already turned back.
    EXPECT_NEAR(length3(particle.motion), 2.0f * std::fabs(particle.life) / (particle.life + 1.0f), 5e-3f);
  }
  float longest = 0;
  for (int k = 0; k < 16; ++k) longest = std::fmax(longest, system->particles[k].life);
  int updates = 0;
  while (system->respawnAll == 0) {
    float lives[16];
    for (int k = 0; k < 16; ++k) lives[k] = system->particles[k].life;
    system->update(1.0f);
    ++updates;
    ASSERT_LT(updates, 20);
    if (system->respawnAll == 1) break;
    // Dead particles fly on; none is emitted again while others live.
    for (int k = 0; k < 16; ++k) ASSERT_EQ(system->particles[k].life, lives[k] - 1.0f) << "re-emitted early";
  }
  EXPECT_EQ(updates, static_cast<int>(std::ceil(longest - 0.001f)));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(system->particles[k].life, 0.0f);
  system->params.origin[0] = 10.0f;
  system->update(1.0f);
  EXPECT_EQ(system->respawnAll, 0);
  for (int k = 0; k < 16; ++k) {
    const float* q = system->particles[k].position;
    const float offset[3] = {q[0] - 10.0f, q[1], q[2]};
    EXPECT_NEAR(length3(offset), 2.0f, 5e-3f) << k;
  }
}

TEST_F(ParticleTest, ResetMakesTheNextUpdateStartAfreshAndIsIdleWhenAlreadyPending) {
  ParticleParams p = particleBlock(0);
  p.velocity[0] = 1.0f;
  make(p, 4);
  for (int n = 0; n < 3; ++n) system->update(0.5f);
  system->reset();
  EXPECT_EQ(system->respawnAll, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(system->particles[k].life, 0.0f);
  system->particles[2].life = 5.0f;
  system->reset();  // already pending: nothing changes
  EXPECT_EQ(system->particles[2].life, 5.0f);
  system->particles[2].life = 0.0f;
  system->update(0.5f);
  EXPECT_EQ(system->respawnAll, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(system->particles[k].position[0], 0.0f);
    EXPECT_GT(system->particles[k].life, 0.001f);
  }
}

// Places particle k at `position` with `life` left (quads read only these).
void place(ParticleSystem* s, int k, float x, float y, float z, float life) {
  s->particles[k].position[0] = x;
  s->particles[k].position[1] = y;
  s->particles[k].position[2] = z;
  s->particles[k].life = life;
}

const float kRight[3] = {1, 0, 0};
const float kUp[3] = {0, 1, 0};

TEST_F(ParticleTest, QuadsFaceTheCameraFadeWithLifeAndSkipTheSpent) {
  ParticleParams p = particleBlock(0);
  p.color[0] = 1.0f, p.color[1] = 0.5f, p.color[2] = 0.25f;
  p.size = 2.0f;
  p.lifetime = 1.0f;
  make(p, 4);
  place(system, 0, 1, 2, 3, 2.0f);     // more than lifetime: fade 1
  place(system, 1, 0, 0, 0, 0.001f);   // fade 0.001: skipped
  place(system, 2, -1, 0, 0, 0.5f);    // fade 0.5
  place(system, 3, 0, 0, 0, -1.0f);    // spent
  ASSERT_EQ(system->fillQuads(kRight, kUp), 4);
  EXPECT_EQ(system->quadVertexCount, 8);
  EXPECT_EQ(system->quadTriangleCount, 4);
  // c0 = -s(R + U), c1 = s(U - R), c2 = s(R + U), c3 = s(R - U).
  const float expected[4][2] = {{-1, 0}, {-1, 4}, {3, 4}, {3, 0}};
  const float tex[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(system->quadVertices[v * 4], expected[v][0]);
    EXPECT_EQ(system->quadVertices[v * 4 + 1], expected[v][1]);
    EXPECT_EQ(system->quadVertices[v * 4 + 2], 3.0f);
    EXPECT_EQ(system->quadVertices[v * 4 + 3], 1.0f);
    EXPECT_EQ(system->quadTexCoords[v * 2], tex[v][0]);
    EXPECT_EQ(system->quadTexCoords[v * 2 + 1], tex[v][1]);
    EXPECT_EQ(system->quadNormals[v * 4 + 2], 1.0f);
    EXPECT_EQ(system->quadNormals[v * 4 + 3], 0.0f);
  }
  const float firstColour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  const float secondColour[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(system->quadColors[i], firstColour[i]);
    EXPECT_FLOAT_EQ(system->quadColors[16 + i], secondColour[i]);
  }
  EXPECT_EQ(system->quadVertices[16], -3.0f);  // the second quad is particle 2
  const unsigned indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(system->quadIndices[i], indices[i]);
}

TEST_F(ParticleTest, TypeThreeHidesParticlesBehindItsCutPlaneAndADegeneratePlaneHidesNone) {
  struct Case {
    float plane[9];
    int visible;
  };
  const Case cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 2},   // n = (0, 0, 1), d = 0: z >= 0 shows
      {{0, 0, 1, 1, 0, 1, 0, 1, 1}, 1},   // n = (0, 0, 1), d = 1: z >= 1 shows
      {{0, 0, 1, 0, 1, 1, 1, 0, 1}, 2},   // n = (0, 0, -1), d = -1: z <= 1 shows
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},   // all zero: everything shows
      {{0, 0, 0, 1, 1, 1, 2, 2, 2}, 3},   // collinear: everything shows
  };
  for (const Case& c : cases) {
    ParticleParams p = particleBlock(3);
    for (int i = 0; i < 3; ++i) {
      p.bplane0[i] = c.plane[i];
      p.bplane1[i] = c.plane[3 + i];
      p.bplane2[i] = c.plane[6 + i];
    }
    ParticleSystem* s = createParticleSystem(&p, kNoTexinfo, 3);
    place(s, 0, 0, 0, -2, 5);
    place(s, 1, 0, 0, 0, 5);
    place(s, 2, 0, 0, 2, 5);
    EXPECT_EQ(s->fillQuads(kRight, kUp), 2 * c.visible) << c.plane[3];
    releaseParticleSystem(s);
  }
  // Other kinds never cut.
  ParticleParams p = particleBlock(1);
  p.bplane1[0] = 1, p.bplane2[1] = 1;
  make(p, 3);
  place(system, 0, 0, 0, -2, 5);
  place(system, 1, 0, 0, -3, 5);
  place(system, 2, 0, 0, -4, 5);
  EXPECT_EQ(system->fillQuads(kRight, kUp), 6);
}

TEST_F(ParticleTest, BadArgumentsAndUnknownKindsAreFatal) {
  FatalTrap trap;
  const ParticleParams good = particleBlock(0);
  struct Case {
    const ParticleParams* params;
    const char* path;
    int count;
  };
  for (const Case& c : {Case{nullptr, kNoTexinfo, 4}, Case{&good, nullptr, 4}, Case{&good, kNoTexinfo, 0},
                        Case{&good, kNoTexinfo, -5}, Case{&good, kNoTexinfo, 0x7FFFFFFF}}) {
    try {
      createParticleSystem(c.params, c.path, c.count);
      ADD_FAILURE() << c.count;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Bad value !");
    }
  }
  const ParticleParams unknown = particleBlock(4);
  try {
    createParticleSystem(&unknown, kNoTexinfo, 2);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Unsupported particle system !");
  }
  baseline = memoryWasted();  // the fatal path above left its blocks behind
  make(good, 2);
  system->params.systemType = -1;
  try {
    system->update(1.0f);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Unsupported particle system !");
  }
}

}  // namespace
