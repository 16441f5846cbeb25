// SPDX-License-Identifier: GPL-2.0-or-later
// Particle systems: the billboard quads and their one indexed draw.
#include "glcompat/gl_entry.h"

#include "effects/particles.h"
#include "effects/fast_math.h"
#include "gfx/gl_extensions.h"
#include "gfx/material.h"

namespace {

// Draws the live particles as camera-facing quads in one indexed call. The draw takes the
// billboard axes from the current modelview, so the camera's transform must be loaded first.
// Filling then packs the visible particles from the front of the arrays, and the vertex and
// triangle counts it leaves decide how much is submitted. A quad's place therefore need not match
// its particle's place in the pool.
float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The cut plane n . x = d of the type-3 kind through its three points; n is
// zero when they are collinear or coincide, which lets every particle show.
void cutPlane(const ParticleParams& p, float n[3], float* d) {
  float u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = p.bplane1[i] - p.bplane0[i];
    v[i] = p.bplane2[i] - p.bplane0[i];
  }
  // The order of the points picks the hidden side: (0,0,0), (1,0,0), (0,1,0) give n = (0,0,1) and
  // d = 0, which hides a particle at z = -2; swapping the last two hides positive z instead.
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const float lengthSquared = dot(n, n);
  const float inv = lengthSquared > 0.0f ? fastInvSqrt(lengthSquared) : 0.0f;
  for (int i = 0; i < 3; ++i) n[i] *= inv;
  *d = dot(n, p.bplane0);
}

// How bright a particle is drawn: its share of the longest life, at most 1;
// -1 hides it (behind the cut plane).
float fadeOf(const ParticleSystem& s, const Particle& particle, const float* n, float d) {
  float fade = particle.life / s.params.lifetime;
  // A fresh particle's life can reach 1.001 times the lifetime.
  if (fade > 1.0f) fade = 1.0f;
  if (s.params.systemType == 3 && dot(n, particle.position) < d) fade = -1.0f;
  return fade;
}

void appendQuad(ParticleSystem* s, const Particle& particle, const float corners[4][3], float fade) {
  static const float kTexCoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  const int b = s->quadVertexCount;
  for (int k = 0; k < 4; ++k) {
    float* vertex = &s->quadVertices[(b + k) * 4];
    for (int i = 0; i < 3; ++i) vertex[i] = particle.position[i] + corners[k][i];
    vertex[3] = 1.0f;
    s->quadTexCoords[(b + k) * 2] = kTexCoords[k][0];
    s->quadTexCoords[(b + k) * 2 + 1] = kTexCoords[k][1];
    float* colour = &s->quadColors[(b + k) * 4];
    // Fading darkens the colour while alpha stays 1: with 25 frames left of 100, a red of 0.8 is
    // drawn as 0.2.
    for (int i = 0; i < 3; ++i) colour[i] = s->params.color[i] * fade;
    colour[3] = 1.0f;
    float* normal = &s->quadNormals[(b + k) * 4];
    normal[0] = 0.0f;
    normal[1] = 0.0f;
    normal[2] = 1.0f;
    normal[3] = 0.0f;
  }
  unsigned* index = &s->quadIndices[s->quadTriangleCount * 3];
  const unsigned first = static_cast<unsigned>(b);
  // Both triangles share the diagonal from corner 0 to corner 2; the second quad (first = 4) gets
  // 4, 5, 6, 4, 6, 7.
  const unsigned triangles[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
  for (int i = 0; i < 6; ++i) index[i] = triangles[i];
  s->quadVertexCount += 4;
  s->quadTriangleCount += 2;
}

}  // namespace

int ParticleSystem::fillQuads(const float right[3], const float up[3]) {
  const float size = params.size;
  float corners[4][3];
  for (int i = 0; i < 3; ++i) {
    corners[0][i] = -size * (right[i] + up[i]);
    corners[1][i] = size * (up[i] - right[i]);
    corners[2][i] = size * (right[i] + up[i]);
    corners[3][i] = size * (right[i] - up[i]);
  }
  float n[3] = {0, 0, 0};
  float d = 0.0f;
  if (params.systemType == 3) cutPlane(params, n, &d);
  quadVertexCount = 0;
  quadTriangleCount = 0;
  for (int k = 0; k < count; ++k) {
    const float fade = fadeOf(*this, particles[k], n, d);
    // Drops spent particles as well as the -1 of the cut plane. Each particle adds at most one
    // quad, so arrays sized for count are enough.
    if (fade <= 0.001f) continue;
    appendQuad(this, particles[k], corners, fade);
  }
  return quadTriangleCount;
}

void ParticleSystem::draw(int keepDepth, int applyOwnMaterial) {
  keepDepthTest = keepDepth;
  applyMaterial = applyOwnMaterial;
  // The camera's right and up axes in world space are the first two rows of
  // the modelview's rotation (column-major storage).
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float right[3] = {m[0], m[4], m[8]};
  const float up[3] = {m[1], m[5], m[9]};
  // With nothing visible, the material and the GL state stay untouched.
  if (fillQuads(right, up) == 0) return;

  if (applyMaterial == 1) material->apply(time);
  if (keepDepthTest == 0) glDisable(GL_DEPTH_TEST);
  // With a positive size the corners run clockwise on screen, which GL's default winding takes for
  // back faces.
  glDisable(GL_CULL_FACE);
  glEnable(GL_COLOR_MATERIAL);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, quadTexCoords);
  // Normals have three components, so the 16-byte stride skips the fourth float.
  glNormalPointer(GL_FLOAT, 16, quadNormals);
  glVertexPointer(4, GL_FLOAT, 0, quadVertices);
  glColorPointer(4, GL_FLOAT, 0, quadColors);
  if (glext::glLockArraysEXT != nullptr) glext::glLockArraysEXT(0, quadVertexCount);
  glDrawElements(GL_TRIANGLES, quadTriangleCount * 3, GL_UNSIGNED_INT, quadIndices);
  if (glext::glUnlockArraysEXT != nullptr) glext::glUnlockArraysEXT();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);

  // Drawing from a colour array leaves the current colour undefined. White is set while colour
  // material is still on, so the tracked material colour follows it.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_COLOR_MATERIAL);
}
