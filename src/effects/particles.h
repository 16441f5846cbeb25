// SPDX-License-Identifier: GPL-2.0-or-later
// Particle systems: a fixed pool of point particles emitted from one origin,
// moved in frame units and drawn as camera-facing textured quads whose colour
// fades with the life they have left.
//
// Four kinds share the pool (ParticleParams::systemType):
//   0  continuous, each particle coasts to a stop as its life runs out;
//   1  continuous, falling along `gravity`;
//   2  bursts: the whole pool fires at once and the next burst waits until
//      every particle of the last one has died;
//   3  continuous, falling twice as hard, hidden behind a cut plane.
// Continuous kinds re-emit a particle in the update in which it dies.
//
// Lifecycle: createParticleSystem (emits the pool and runs one 1-frame
// update) -> update() every frame the effect is active, reset() every frame
// it is not, draw() when the scene draws the effect's object ->
// releaseParticleSystem. The system owns its material and all its arrays.
// Positions are world positions (the scene object has an identity matrix).
// Random numbers come from the shared stream (effects/random_stream.h).
#pragma once

class Material;

// The block a particle script block fills: 29 32-bit values in this order.
struct ParticleParams {
  float origin[3];    // emission point
  float velocity[3];  // base direction; its length only matters against noise
  float noise[3];     // per-axis random spread added to the direction
  float color[3];     // 0..1
  float lifetime;     // longest life, frames (>= 0.001)
  float speed;        // emission speed, units per frame
  float size;         // half edge of the drawn quad
  float gravity[3];   // unit direction of the constant acceleration
  float force;        // strength of that acceleration
  int systemType;     // 0..3, see above
  float bplane0[3];   // three points of the cut plane (type 3)
  float bplane1[3];
  float bplane2[3];
};
static_assert(sizeof(ParticleParams) == 29 * 4, "ParticleParams is 29 32-bit values");

struct Particle {
  float position[3];
  float motion[3];        // units per frame
  float acceleration[3];  // units per frame per frame
  float life;             // frames left
};

struct ParticleSystem {
  Particle* particles;
  int count;
  Material* material;
  // The quads of the last draw, rewritten each draw for visible particles.
  float* quadVertices;    // count x 4 x (x, y, z, 1)
  float* quadTexCoords;   // count x 4 x (s, t)
  float* quadColors;      // count x 4 x (r, g, b, a)
  float* quadNormals;     // count x 4 x (0, 0, 1, 0): 16-byte stride
  unsigned* quadIndices;  // count x 6: two triangles per quad
  int quadVertexCount;
  int quadTriangleCount;
  int keepDepthTest;  // 1: draw leaves depth testing alone; 0: draw disables it
  int applyMaterial;  // 1: draw applies `material` with `time`; 0: the caller did
  int respawnAll;     // 1: every particle is (re)emitted at the next update
  float time;         // layer time, written every frame by the layer
  ParticleParams params;

  // Advances by dt frames. Fatal "Unsupported particle system !" for a
  // systemType outside 0..3.
  void update(float dt);
  // Makes the next update start afresh (continuous kinds re-emit every
  // particle, the burst kind fires a new burst); nothing when already so.
  void reset();
  // Fills the quads for the current modelview's billboard axes and draws
  // them with the current GL state.
  void draw(int keepDepthTest, int applyMaterial);
  // The CPU half of draw: the quads of the visible particles with the given
  // camera right and up axes (world space). Returns the triangle count.
  int fillQuads(const float right[3], const float up[3]);
};

// A new system with a copy of `params`, the material of the texinfo file and
// `count` particles, all emitted and moved by one 1-frame update.
// Fatal "Bad value !" for a null block or path, a count below 1 or a count
// too large for the quad arrays.
ParticleSystem* createParticleSystem(const ParticleParams* params, const char* texinfoPath, int count);
// Unloads and frees the material, the arrays and the record; null is ignored.
void releaseParticleSystem(ParticleSystem* system);
