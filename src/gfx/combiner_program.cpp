// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/combiner_program.h"

#include <cstdio>

namespace {

// k holds the numbers the mappings need: 0, 1/2, 1, 2; k4 the scale by four.
constexpr const char* kHeader =
    "!!ARBfp1.0\n"
    "PARAM k = {0, 0.5, 1, 2};\n"
    "PARAM k4 = {4, 4, 4, 4};\n"
    "PARAM c0 = program.local[0];\n"
    "PARAM c1 = program.local[1];\n"
    "PARAM fog = state.fog.color;\n"
    "TEMP t0, t1, t2, t3, pri, sec, s0, s1, a, b, c, d, ab, cd, sum, m, ef, ps;\n";

void line(std::string* out, const char* format, const char* x = "", const char* y = "", const char* z = "",
          const char* w = "") {
  char text[160];
  std::snprintf(text, sizeof text, format, x, y, z, w);
  *out += text;
  *out += '\n';
}

// The program's name for a register; the constants 0 and the fog colour
// are read-only parameters, everything else a temporary.
const char* registerName(GLenum reg) {
  switch (reg) {
    case GL_TEXTURE0_ARB: return "t0";
    case GL_TEXTURE1_ARB: return "t1";
    case GL_TEXTURE2_ARB: return "t2";
    case GL_TEXTURE3_ARB: return "t3";
    case GL_PRIMARY_COLOR_NV: return "pri";
    case GL_SECONDARY_COLOR_NV: return "sec";
    case GL_SPARE0_NV: return "s0";
    case GL_SPARE1_NV: return "s1";
    case GL_CONSTANT_COLOR0_NV: return "c0";
    case GL_CONSTANT_COLOR1_NV: return "c1";
    case GL_FOG: return "fog";  // the fog colour; the fog factor has no register here
    case GL_SPARE0_PLUS_SECONDARY_COLOR_NV: return "ps";
    case GL_E_TIMES_F_NV: return "ef";
    default: return "k.x";  // GL_ZERO and anything unknown
  }
}

// The source operand of an input: the register with the swizzle its
// component usage asks for.
std::string source(const CombinerInput& in) {
  std::string name = registerName(in.reg);
  if (name == "k.x") return name;
  if (in.component == GL_ALPHA) return name + ".w";
  if (in.component == GL_BLUE) return name + ".z";
  return name;
}

// Writes variable `var` (a temporary) under `mask` from the input through
// its mapping. Registers already lie in [-1, 1]; the unsigned mappings
// first drop what is below zero.
void mapInput(std::string* out, const char* var, const char* mask, const CombinerInput& in) {
  const std::string src = source(in);
  const char* s = src.c_str();
  switch (in.mapping) {
    case GL_UNSIGNED_INVERT_NV:
      line(out, "MOV_SAT %s%s, %s;", var, mask, s);
      line(out, "SUB %s%s, k.z, %s;", var, mask, var);
      return;
    case GL_EXPAND_NORMAL_NV:
      line(out, "MAX %s%s, %s, k.x;", var, mask, s);
      line(out, "MAD %s%s, %s, k.w, -k.z;", var, mask, var);
      return;
    case GL_EXPAND_NEGATE_NV:
      line(out, "MAX %s%s, %s, k.x;", var, mask, s);
      line(out, "MAD %s%s, %s, -k.w, k.z;", var, mask, var);
      return;
    case GL_HALF_BIAS_NORMAL_NV:
      line(out, "MAX %s%s, %s, k.x;", var, mask, s);
      line(out, "SUB %s%s, %s, k.y;", var, mask, var);
      return;
    case GL_HALF_BIAS_NEGATE_NV:
      line(out, "MAX %s%s, %s, k.x;", var, mask, s);
      line(out, "SUB %s%s, k.y, %s;", var, mask, var);
      return;
    case GL_SIGNED_IDENTITY_NV: line(out, "MOV %s%s, %s;", var, mask, s); return;
    case GL_SIGNED_NEGATE_NV: line(out, "MOV %s%s, -%s;", var, mask, s); return;
    default: line(out, "MAX %s%s, %s, k.x;", var, mask, s); return;  // GL_UNSIGNED_IDENTITY_NV
  }
}

// The products (or dot products), the sum or mux, then bias, scale and the
// clamp to [-1, 1] on all three results of one portion.
void combinePortion(std::string* out, const CombinerPortion& p, const char* mask) {
  line(out, "MUL ab%s, a, b;", mask);
  line(out, "MUL cd%s, c, d;", mask);
  if (p.abDot) line(out, "DP3 ab%s, a, b;", mask);
  if (p.cdDot) line(out, "DP3 cd%s, c, d;", mask);
  if (p.mux) {
    // Spare 0 alpha as it enters the stage: below 1/2 picks AB.
    line(out, "SUB m, s0.w, k.y;");
    line(out, "CMP sum%s, m.w, ab, cd;", mask);
  } else {
    line(out, "ADD sum%s, ab, cd;", mask);
  }
  for (const char* r : {"ab", "cd", "sum"}) {
    if (p.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) line(out, "SUB %s%s, %s, k.y;", r, mask, r);
    if (p.scale == GL_SCALE_BY_TWO_NV) line(out, "MUL %s%s, %s, k.w;", r, mask, r);
    if (p.scale == GL_SCALE_BY_FOUR_NV) line(out, "MUL %s%s, %s, k4;", r, mask, r);
    if (p.scale == GL_SCALE_BY_ONE_HALF_NV) line(out, "MUL %s%s, %s, k.y;", r, mask, r);
    line(out, "MIN %s%s, %s, k.z;", r, mask, r);
    line(out, "MAX %s%s, %s, -k.z;", r, mask, r);
  }
}

void writeOutputs(std::string* out, const CombinerPortion& p, const char* mask) {
  const GLenum targets[3] = {p.abOutput, p.cdOutput, p.sumOutput};
  const char* results[3] = {"ab", "cd", "sum"};
  for (int i = 0; i < 3; ++i) {
    if (targets[i] == GL_DISCARD_NV || targets[i] == GL_NONE) continue;
    const std::string reg = registerName(targets[i]);
    if (reg == "k.x" || reg == "c0" || reg == "c1" || reg == "fog") continue;  // not writable
    line(out, "MOV %s%s, %s;", reg.c_str(), mask, results[i]);
  }
}

void generalStage(std::string* out, const CombinerPortion& rgb, const CombinerPortion& alpha) {
  // Every input of both portions is read before either portion writes.
  const char* vars[4] = {"a", "b", "c", "d"};
  for (int v = 0; v < 4; ++v) {
    mapInput(out, vars[v], ".xyz", rgb.in[v]);
    mapInput(out, vars[v], ".w", alpha.in[v]);
  }
  combinePortion(out, rgb, ".xyz");
  combinePortion(out, alpha, ".w");
  writeOutputs(out, rgb, ".xyz");
  writeOutputs(out, alpha, ".w");
}

// A*B + (1 - A)*C + D in colour, G in alpha, everything clamped to [0, 1].
void finalStage(std::string* out, const CombinerSetup& setup) {
  line(out, "ADD ps.xyz, s0, sec;");
  if (setup.colorSumClamp) line(out, "MOV_SAT ps.xyz, ps;");
  mapInput(out, "a", ".xyz", setup.final[4]);
  mapInput(out, "b", ".xyz", setup.final[5]);
  line(out, "MUL ef.xyz, a, b;");
  const char* vars[4] = {"a", "b", "c", "d"};
  for (int v = 0; v < 4; ++v) mapInput(out, vars[v], ".xyz", setup.final[v]);
  mapInput(out, "m", ".w", setup.final[6]);
  line(out, "LRP m.xyz, a, b, c;");
  line(out, "ADD_SAT m.xyz, m, d;");
  line(out, "MOV_SAT result.color, m;");
}

}  // namespace

std::string combinerProgramText(const CombinerSetup& setup, const CombinerTextureTargets& targets) {
  std::string out = kHeader;
  for (int u = 0; u < kCombinerTextureUnits; ++u) {
    char unit[2] = {static_cast<char>('0' + u), '\0'};
    if (targets.unit[u] == GL_TEXTURE_1D || targets.unit[u] == GL_TEXTURE_2D)
      line(&out, "TXP t%s, fragment.texcoord[%s], texture[%s], %s;", unit, unit, unit,
           targets.unit[u] == GL_TEXTURE_1D ? "1D" : "2D");
    else
      line(&out, "MOV t%s, k.x;", unit);
  }
  line(&out, "MOV pri, fragment.color.primary;");
  line(&out, "MOV sec, fragment.color.secondary;");
  // Spare 0 starts with texture 0's alpha, so that a first-stage mux can
  // test it; its colour and spare 1 start at zero.
  line(&out, "MOV s0, k.x;");
  line(&out, "MOV s0.w, t0.w;");
  line(&out, "MOV s1, k.x;");
  for (int i = 0; i < setup.generalCombiners && i < kMaxGeneralCombiners; ++i)
    generalStage(&out, setup.rgb[i], setup.alpha[i]);
  finalStage(&out, setup);
  out += "END\n";
  return out;
}
