// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/combiner_reference.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "gfx/register_combiners.h"

namespace {

// Evaluates register-combiner arithmetic on the CPU and, separately, draws one fragment through
// the GL emulation so that the two colours can be compared. evaluateCombiners loads a Registers
// value, runs generalStage over it once per configured stage, then works out the final combiner
// from what the last stage left behind. Operands pass through read and mapped, stage results
// through scaled and writable. The GL half needs a current context and a live g_driver, and it
// leaves texture unit 0 active.
float clampSigned(float v) { return std::clamp(v, -1.0f, 1.0f); }

// The register file while the stages run.
struct Registers {
  Rgba texture[kCombinerTextureUnits];
  Rgba primary, secondary, spare0, spare1, constant0, constant1;
  Rgba spare0PlusSecondary, eTimesF;
};

// Returns null for a register that a stage can't write, such as the constants or GL_DISCARD_NV.
// generalStage relies on that null to drop the result.
Rgba* writable(Registers* r, GLenum reg) {
  if (reg >= GL_TEXTURE0_ARB && reg < GL_TEXTURE0_ARB + kCombinerTextureUnits) return &r->texture[reg - GL_TEXTURE0_ARB];
  if (reg == GL_PRIMARY_COLOR_NV) return &r->primary;
  if (reg == GL_SECONDARY_COLOR_NV) return &r->secondary;
  if (reg == GL_SPARE0_NV) return &r->spare0;
  if (reg == GL_SPARE1_NV) return &r->spare1;
  return nullptr;
}

// The read-only registers are tried first because writable knows nothing of them. An unknown name,
// GL_ZERO included, reads as four zeros. The const_cast only lets the lookup be shared; the value
// is copied out and nothing is written.
Rgba read(const Registers& r, GLenum reg) {
  if (reg == GL_CONSTANT_COLOR0_NV) return r.constant0;
  if (reg == GL_CONSTANT_COLOR1_NV) return r.constant1;
  if (reg == GL_SPARE0_PLUS_SECONDARY_COLOR_NV) return r.spare0PlusSecondary;
  if (reg == GL_E_TIMES_F_NV) return r.eTimesF;
  Rgba* p = writable(const_cast<Registers*>(&r), reg);
  return p != nullptr ? *p : Rgba{0, 0, 0, 0};
}

// With e = 0.25, expand normal gives -0.5, half-bias normal -0.25 and unsigned invert 0.75. The
// two signed mappings let a negative e through; the others cut it to 0 first.
float mapped(float e, GLenum mapping) {
  switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV: return std::max(0.0f, e);
    case GL_UNSIGNED_INVERT_NV: return 1.0f - std::clamp(e, 0.0f, 1.0f);
    case GL_EXPAND_NORMAL_NV: return 2.0f * std::max(0.0f, e) - 1.0f;
    case GL_EXPAND_NEGATE_NV: return -2.0f * std::max(0.0f, e) + 1.0f;
    case GL_HALF_BIAS_NORMAL_NV: return std::max(0.0f, e) - 0.5f;
    case GL_HALF_BIAS_NEGATE_NV: return -std::max(0.0f, e) + 0.5f;
    case GL_SIGNED_IDENTITY_NV: return e;
    case GL_SIGNED_NEGATE_NV: return -e;
  }
  return 0.0f;
}

// A variable of the RGB portion: three components.
std::array<float, 3> rgbVariable(const Registers& r, const CombinerInput& in) {
  const Rgba v = read(r, in.reg);
  std::array<float, 3> out;
  // GL_ALPHA spreads the alpha over all three components; any other choice takes red, green and
  // blue as they stand.
  for (int i = 0; i < 3; ++i) out[i] = mapped(in.component == GL_ALPHA ? v[3] : v[i], in.mapping);
  return out;
}

float alphaVariable(const Registers& r, const CombinerInput& in) {
  const Rgba v = read(r, in.reg);
  return mapped(in.component == GL_BLUE ? v[2] : v[3], in.mapping);
}

// The order is bias, scale, clamp. With bias and scale by two, 0.75 becomes (0.75 - 0.5) * 2 =
// 0.5; with scale by four alone it becomes 3 and is clamped to 1.
float scaled(float v, const CombinerPortion& p) {
  if (p.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) v -= 0.5f;
  if (p.scale == GL_SCALE_BY_TWO_NV) v *= 2.0f;
  if (p.scale == GL_SCALE_BY_FOUR_NV) v *= 4.0f;
  if (p.scale == GL_SCALE_BY_ONE_HALF_NV) v *= 0.5f;
  return clampSigned(v);
}

void generalStage(Registers* r, const CombinerPortion& rgb, const CombinerPortion& alpha) {
  std::array<float, 3> v[4];
  float a[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = rgbVariable(*r, rgb.in[i]);
    a[i] = alphaVariable(*r, alpha.in[i]);
  }
  // Taken before this stage writes spare 0, so the choice rests on the alpha the previous stage
  // left. Exactly 0.5 picks CD.
  const bool muxPicksCd = r->spare0[3] >= 0.5f;
  std::array<float, 3> ab, cd, sum;
  const float abDot = v[0][0] * v[1][0] + v[0][1] * v[1][1] + v[0][2] * v[1][2];
  const float cdDot = v[2][0] * v[3][0] + v[2][1] * v[3][1] + v[2][2] * v[3][2];
  for (int i = 0; i < 3; ++i) {
    ab[i] = rgb.abDot ? abDot : v[0][i] * v[1][i];
    cd[i] = rgb.cdDot ? cdDot : v[2][i] * v[3][i];
    // The sum uses the raw products, before scale and clamp. With AB and CD both 0.8 and scale by
    // one half, 1.6 becomes 0.8; clamping the sum to 1 first would give 0.5.
    sum[i] = rgb.mux ? (muxPicksCd ? cd[i] : ab[i]) : ab[i] + cd[i];
  }
  const float aab = a[0] * a[1], acd = a[2] * a[3];
  const float asum = alpha.mux ? (muxPicksCd ? acd : aab) : aab + acd;
  // Both portions read before either writes.
  const GLenum rgbTargets[3] = {rgb.abOutput, rgb.cdOutput, rgb.sumOutput};
  // When two outputs name the same register the later one stays, in the order AB, CD, sum.
  const std::array<float, 3>* rgbValues[3] = {&ab, &cd, &sum};
  for (int o = 0; o < 3; ++o)
    if (Rgba* t = writable(r, rgbTargets[o]))
      for (int i = 0; i < 3; ++i) (*t)[i] = scaled((*rgbValues[o])[i], rgb);
  const GLenum alphaTargets[3] = {alpha.abOutput, alpha.cdOutput, alpha.sumOutput};
  const float alphaValues[3] = {aab, acd, asum};
  // Touches only component 3, as the RGB loop touches only 0 to 2, so both portions may target the
  // same register without disturbing each other.
  for (int o = 0; o < 3; ++o)
    if (Rgba* t = writable(r, alphaTargets[o])) (*t)[3] = scaled(alphaValues[o], alpha);
}

}  // namespace

Rgba evaluateCombiners(const CombinerSetup& setup, const CombinerInputs& in) {
  Registers r{};
  for (int u = 0; u < kCombinerTextureUnits; ++u) r.texture[u] = in.texture[u];
  r.primary = in.primary;
  r.secondary = in.secondary;
  r.spare0 = {0, 0, 0, in.texture[0][3]};  // spare 0 alpha starts as texture 0 alpha
  for (int i = 0; i < 4; ++i) {
    r.constant0[i] = setup.constant0[i];
    r.constant1[i] = setup.constant1[i];
  }
  // Stages share one register file, so each reads what the earlier ones wrote.
  for (int s = 0; s < setup.generalCombiners; ++s) generalStage(&r, setup.rgb[s], setup.alpha[s]);

  for (int i = 0; i < 3; ++i) {
    const float v = r.spare0[i] + r.secondary[i];
    // Without the clamp the sum can leave [0, 1]: 1 + 1 stays 2 for the final combiner to read.
    r.spare0PlusSecondary[i] = setup.colorSumClamp ? std::clamp(v, 0.0f, 1.0f) : v;
  }
  // E and F come before A to D, because any of those four may read the product through
  // GL_E_TIMES_F_NV.
  const std::array<float, 3> e = rgbVariable(r, setup.final[4]), f = rgbVariable(r, setup.final[5]);
  for (int i = 0; i < 3; ++i) r.eTimesF[i] = e[i] * f[i];
  const std::array<float, 3> a = rgbVariable(r, setup.final[0]), b = rgbVariable(r, setup.final[1]),
                             c = rgbVariable(r, setup.final[2]), d = rgbVariable(r, setup.final[3]);
  Rgba out;
  // A blends between C and B, then D is added: A = 0.25, B = 1, C = 0, D = 0.5 gives 0.75.
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(a[i] * b[i] + (1.0f - a[i]) * c[i] + d[i], 0.0f, 1.0f);
  out[3] = std::clamp(alphaVariable(r, setup.final[6]), 0.0f, 1.0f);
  return out;
}

Rgba toBytes(const Rgba& colour) {
  Rgba out;
  // For example 0.5 becomes 127.5, rounds to 128 and returns as about 0.502.
  for (int i = 0; i < 4; ++i) out[i] = std::round(std::clamp(colour[i], 0.0f, 1.0f) * 255.0f) / 255.0f;
  return out;
}

namespace {

// Works on the active texture unit and leaves the texture bound and the target enabled there; the
// caller disables the target and deletes the name.
GLuint oneTexel(GLenum target, const Rgba& colour) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(colour[i], 0.0f, 1.0f) * 255));
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(target, name);
  if (target == GL_TEXTURE_1D)
    glTexImage1D(target, 0, GL_RGBA8, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  else
    glTexImage2D(target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glEnable(target);
  return name;
}

}  // namespace

Rgba emulatedCombinerOutput(const CombinerInputs& in, bool unit1Is1D) {
  g_driver->setDefaultState();
  for (GLenum off : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE}) glDisable(off);
  for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  const GLenum target1 = unit1Is1D ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  const GLuint t1 = oneTexel(target1, in.texture[1]);
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  const GLuint t0 = oneTexel(GL_TEXTURE_2D, in.texture[0]);
  glColor4f(in.primary[0], in.primary[1], in.primary[2], in.primary[3]);
  combiners::enable();
  glBegin(GL_QUADS);
  // With both matrices at identity these corners fill the viewport, so the pixel read back is
  // covered. Equal coordinates and colour at each corner keep the inputs constant across the quad.
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& corner : corners) {
    glext::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0.5f, 0.5f);
    glext::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 0.5f, 0.5f);
    glVertex2f(corner[0], corner[1]);
  }
  glEnd();
  combiners::disable();
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // glDisable acts on the active unit, so each unit is selected again before its target is
  // switched off.
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(target1);
  glDeleteTextures(1, &t1);
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &t0);
  return {pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f};
}
