// SPDX-License-Identifier: GPL-2.0-or-later
// Particle systems: creation, emission, the per-frame motion and release.
// The billboard draw lives in particles_draw.cpp.
#include "effects/particles.h"

#include <cmath>
#include <climits>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/fast_math.h"
#include "effects/random_stream.h"
#include "gfx/material.h"

namespace {

// The largest per-particle array holds 4 vertices x 4 floats; a pool larger
// than this would overflow the allocation size.
constexpr int kMaxParticles = INT_MAX / (4 * 4 * static_cast<int>(sizeof(float)));

// (10000 - value mod 20000) x 0.0001, in -0.9999 .. 1.0. The mod makes small
// remainders twice as likely; the shows were tuned with that spread.
float symmetricRandom() { return static_cast<float>(10000 - randomValue() % 20000) * 0.0001f; }

// v = unit(v) x length, with the effects' fast inverse square root. A zero
// vector stays zero: the huge finite factor the trick gives for 0 times 0.
void scaleToLength(float* v, float length) {
  const float inv = fastInvSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] = v[i] * inv * length;
}

float emissionLife(const ParticleParams& p) { return (std::fabs(symmetricRandom()) + 0.001f) * p.lifetime; }

// A continuous kind's particle leaves the origin along the base direction
// spread by the noise; its acceleration is set so that type 0 stops exactly
// as its life ends and types 1 and 3 fall.
void emitContinuous(const ParticleParams& p, Particle* particle) {
  particle->life = emissionLife(p);
  for (int i = 0; i < 3; ++i) particle->position[i] = p.origin[i];
  for (int i = 0; i < 3; ++i) particle->motion[i] = p.velocity[i] + symmetricRandom() * std::fabs(p.noise[i]);
  scaleToLength(particle->motion, p.speed);
  for (int i = 0; i < 3; ++i) {
    switch (p.systemType) {
      case 0:
        particle->acceleration[i] = -particle->motion[i] / particle->life;
        break;
      case 1:
        particle->acceleration[i] = p.gravity[i] * p.force / particle->life;
        break;
      default:  // 3: falls twice as hard
        particle->acceleration[i] = p.gravity[i] * p.force / (particle->life * 0.5f);
        break;
    }
  }
}

// A burst particle flies in a random direction, ignoring the base direction
// and the noise, and coasts to a stop.
void emitBurst(const ParticleParams& p, Particle* particle) {
  particle->life = emissionLife(p);
  for (int i = 0; i < 3; ++i) particle->position[i] = p.origin[i];
  for (int i = 0; i < 3; ++i) particle->motion[i] = symmetricRandom();
  scaleToLength(particle->motion, p.speed);
  for (int i = 0; i < 3; ++i) particle->acceleration[i] = -particle->motion[i] / particle->life;
}

// Explicit Euler: the position moves with the old motion first.
void move(Particle* particle, float dt) {
  for (int i = 0; i < 3; ++i) particle->position[i] += dt * particle->motion[i];
  for (int i = 0; i < 3; ++i) particle->motion[i] += dt * particle->acceleration[i];
}

void updateContinuous(ParticleSystem* s, float dt) {
  s->respawnAll = 0;
  for (int k = 0; k < s->count; ++k) {
    Particle* particle = &s->particles[k];
    particle->life -= dt;
    if (particle->life >= 0.001f)
      move(particle, dt);
    else
      emitContinuous(s->params, particle);  // does not move in this update
  }
}

void killAll(ParticleSystem* s) {
  s->respawnAll = 1;
  for (int k = 0; k < s->count; ++k) s->particles[k].life = 0.0f;
}

void updateBurst(ParticleSystem* s, float dt) {
  if (s->respawnAll == 1) {
    s->respawnAll = 0;
    for (int k = 0; k < s->count; ++k) emitBurst(s->params, &s->particles[k]);
  }
  int alive = 0;
  for (int k = 0; k < s->count; ++k) {
    Particle* particle = &s->particles[k];
    particle->life -= dt;
    move(particle, dt);
    if (particle->life > 0.001f) ++alive;
  }
  // The next burst fires from wherever the origin is by then.
  if (alive == 0 && s->respawnAll == 0) killAll(s);
}

template <class T>
T* allocateArray(int count, int perParticle) {
  T* array = static_cast<T*>(TRACKED_MALLOC(count * perParticle * static_cast<int>(sizeof(T))));
  if (array == nullptr) FATAL("Null pointer !");
  return array;
}

}  // namespace

void ParticleSystem::update(float dt) {
  switch (params.systemType) {
    case 0:
    case 1:
    case 3:
      updateContinuous(this, dt);
      break;
    case 2:
      updateBurst(this, dt);
      break;
    default:
      FATAL("Unsupported particle system !");
  }
}

void ParticleSystem::reset() {
  if (respawnAll == 1) return;
  killAll(this);
}

ParticleSystem* createParticleSystem(const ParticleParams* params, const char* texinfoPath, int count) {
  if (params == nullptr || texinfoPath == nullptr || count < 1 || count > kMaxParticles) FATAL("Bad value !");
  ParticleSystem* s = static_cast<ParticleSystem*>(TRACKED_MALLOC(static_cast<int>(sizeof(ParticleSystem))));
  if (s == nullptr) FATAL("Null pointer !");
  s->params = *params;
  s->keepDepthTest = 1;

  s->material = TRACKED_NEW(Material);
  if (s->material == nullptr) FATAL("Null pointer !");
  s->material->syncTexinfo(texinfoPath, 2);
  s->material->textureWidth = 0;
  s->material->textureHeight = 0;
  s->material->load();

  s->count = count;
  s->time = 0.0f;
  s->applyMaterial = 1;
  s->particles = allocateArray<Particle>(count, 1);
  s->quadVertices = allocateArray<float>(count, 4 * 4);
  s->quadTexCoords = allocateArray<float>(count, 4 * 2);
  s->quadColors = allocateArray<float>(count, 4 * 4);
  s->quadNormals = allocateArray<float>(count, 4 * 4);
  s->quadIndices = allocateArray<unsigned>(count, 6);

  killAll(s);
  s->update(1.0f);
  return s;
}

void releaseParticleSystem(ParticleSystem* system) {
  if (system == nullptr) return;
  if (system->material != nullptr) {
    system->material->unload();
    trackedDelete(system->material);
  }
  TRACKED_FREE(system->particles);
  TRACKED_FREE(system->quadVertices);
  TRACKED_FREE(system->quadTexCoords);
  TRACKED_FREE(system->quadColors);
  TRACKED_FREE(system->quadNormals);
  TRACKED_FREE(system->quadIndices);
  TRACKED_FREE(system);
}
